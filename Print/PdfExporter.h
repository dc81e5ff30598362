#pragma once

// The printed programme behind the exporter interface (exports/Exporter.h): "pdf", settings "layout" (grid,
// booklet, both) and "paper" (a4, letter; without it the paper of the default locale). The model cannot see this
// library, so the editor and the tool each call the registration once before they list formats.

// Registers the PDF exporter; calling it again changes nothing.
void RegisterPdfExporter();

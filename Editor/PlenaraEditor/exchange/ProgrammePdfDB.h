#pragma once

// "PDF ..." of the Schedule tab: asks for the file and whether the day grids, the booklet or both go into it,
// prints the programme on the locale's paper, writes it atomically and says where it went.

class EditorContext;

void schedulePdfExport(EditorContext& ctx);

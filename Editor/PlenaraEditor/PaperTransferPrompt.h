#pragma once

// "Transfer all papers": the question whether first authors speak, then the transfer and the refreshes of the
// publications (their rows show that a talk presents them now). The caller refreshes its talk rows after it.

class EditorContext;

// Returns the number of talks added: 0 when the question was cancelled or every paper has a talk.
unsigned int AskAndTransferPapers(EditorContext& ctx);

#pragma once

// The "Special Import" command: asks for an author, a paper and a poster file (a cancelled question imports
// nothing from that file, the others still run), imports them (imports/SpecialImport.h), marks the database
// modified and refreshes the window. No save question comes first and no message follows.

class EditorContext;

void specialImportDB(EditorContext& ctx);

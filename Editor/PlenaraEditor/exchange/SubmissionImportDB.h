#pragma once

// "Import from Submission System...": after the save question, asks for the system (HotCRP, EasyChair or CMT) and
// its export files, imports the accepted papers and posters (imports/SubmissionImport.h) and shows what was added,
// reused and skipped. A file that cannot be used changes nothing and the box says why.

class EditorContext;

void submissionImportDB(EditorContext& ctx);

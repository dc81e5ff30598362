#pragma once

// The window's Deploy command: the save question, the server directory, the logo questions, then the deployment
// of the saved database file (Server/ServerDeployment.h) with a progress dialog that appears only when packing
// takes a while, and the result in a message box. Every question goes through Prompts.

class EditorContext;

void deployDB(EditorContext& ctx);

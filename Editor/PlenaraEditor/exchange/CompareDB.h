#pragma once

// What changed, shown in the window: "Compare with ..." (another database file against the open one) and, before
// a deployment, the changes since the version last deployed to that server directory, with the choice to keep
// them as a change log file. Every question goes through Prompts.

class EditorContext;
class QString;

void compareWithDB(EditorContext& ctx);

// Before deploying into `serverDir`: when the conference was deployed there before and something changed since,
// shows the changes and asks whether to deploy them (writing the change log first when the user asks for it).
// False when the user cancelled or the change log could not be written: then nothing is to be deployed.
bool ConfirmDeployChanges(EditorContext& ctx, const QString& serverDir);

/*
 * Asks the speaker question, runs the transfer on the current database and announces the change
 * only when talks were added. Without a database it returns 0 before asking.
 */
#include "PaperTransferPrompt.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PaperTransfer.h"
#include "Prompts.h"

unsigned int AskAndTransferPapers(EditorContext& ctx)
{
    ConferenceDB* db = ctx.GetDB();
    if (!db)
        return 0;
    MessageBoxRequest box;
    box.parent = ctx.GetWindow();
    box.icon = QMessageBox::Question;
    box.title = QStringLiteral("Speaker");
    box.text = QStringLiteral("Enter the first author as defaut speaker?");
    box.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    const MessageBoxResult answer = Prompts::Get().Message(box);
    // No still transfers the papers, passing false for the speaker choice; any other answer than
    // Yes or No stops here with the database untouched.
    if (!answer.Is(QMessageBox::Yes) && !answer.Is(QMessageBox::No))
        return 0;
    const unsigned int added = TransferPapersToTalks(*db, answer.Is(QMessageBox::Yes));
    if (added == 0)
        return 0;
    ctx.conferenceDataChanged();
    ctx.UpdatePublicationUI();
    return added;
}

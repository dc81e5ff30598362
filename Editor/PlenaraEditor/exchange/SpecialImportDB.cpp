#include "exchange/SpecialImportDB.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "EditorContext.h"
#include "Prompts.h"
#include "imports/SpecialImport.h"

namespace {

// The chosen file's bytes; empty when the question was cancelled or the file cannot be read (a FIFO or device is
// refused rather than waited on).
std::string AskAndRead(EditorContext& ctx, const QString& caption)
{
    const QString name =
        Prompts::Get().GetOpenFileName(ctx.GetWindow(), caption, QString(), QStringLiteral("csv (*.csv *.txt)"));
    std::string bytes;
    if (!name.isEmpty())
        ReadWholeFile(name.toUtf8().toStdString(), bytes);
    return bytes;
}

} // namespace

void specialImportDB(EditorContext& ctx)
{
    const std::string authors = AskAndRead(ctx, QStringLiteral("Choose a author csv"));
    const std::string papers = AskAndRead(ctx, QStringLiteral("Choose a paper csv"));
    const std::string posters = AskAndRead(ctx, QStringLiteral("Choose a poster csv"));
    SpecialImport(*ctx.GetDB(), authors, papers, posters);
    ctx.SetModifyState(true);
    ctx.UpdateUI();
}

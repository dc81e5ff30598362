#pragma once

// The question before the programme builder runs: minutes per talk, whether to repair the conflicts the
// programme has, and optionally the paper sessions to create first (time spans, rooms, days). Runs through
// Prompts (exec() hands it over), so tests answer it by filling its widgets.

#include "Indexable.h"
#include "schedule/ProgrammeBuilder.h"

#include <QDialog>

#include <memory>
#include <vector>

class ConferenceDB;

namespace Ui {
class ProgrammeBuildDialog;
}

class ProgrammeBuildDialog : public QDialog
{
    Q_OBJECT

public:
    ProgrammeBuildDialog(const ConferenceDB& db, int minutesPerTalk, QWidget* parent);
    ~ProgrammeBuildDialog() override;

    int exec() override;
    // Keeps the dialog open, with the reason under it, while the pattern does not read.
    void accept() override;

    int MinutesPerTalk() const;
    bool Repair() const;
    // The sessions to create, without their tracks (the caller asks for those); empty when none are wanted.
    ProgrammeBuilder::FramePattern Pattern() const;

private:
    std::vector<index_t> Checked(bool days) const;

    std::unique_ptr<Ui::ProgrammeBuildDialog> m_ui;
    std::vector<index_t> m_Rooms, m_Days; // by list row
};

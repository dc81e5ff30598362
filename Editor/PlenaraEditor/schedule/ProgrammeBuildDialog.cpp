/*
 * Collects the settings for a programme build and lets the dialog close with OK once they can be
 * used. The constructor fills the room and day lists and, beside each, a vector of database
 * indices in the same row order; Checked() turns ticks back into indices through them. accept()
 * tests the entered times and ticks, and Pattern() reads the same widgets again afterwards, so
 * nothing is stored between the two.
 */
#include "schedule/ProgrammeBuildDialog.h"

#include "ConferenceDB.h"
#include "Prompts.h"
#include "Utf8.h"
#include "DayGridPainter.h"
#include "ui_ProgrammeBuildDialog.h"

#include <QPushButton>

ProgrammeBuildDialog::ProgrammeBuildDialog(const ConferenceDB& db, int minutesPerTalk, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ProgrammeBuildDialog>())
{
    m_ui->setupUi(this);
    m_ui->m_BuildButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Build"));
    connect(m_ui->m_BuildButtons, &QDialogButtonBox::accepted, this, &ProgrammeBuildDialog::accept);
    connect(m_ui->m_BuildButtons, &QDialogButtonBox::rejected, this, &ProgrammeBuildDialog::reject);
    m_ui->m_BuildMinutesSpin->setValue(minutesPerTalk);
    m_ui->m_BuildErrorLabel->hide();
    // A frame usually spans every room and every day: all are ticked, the organizer unticks the exceptions.
    const auto add = [](QListWidget* list, const QString& text) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    };
    // Row i of the list must stay entry i of m_Rooms, so both grow in the same pass; sorting or
    // removing rows later would make Checked() return the wrong rooms. The days below follow the
    // same rule.
    for (const Room* r : db.m_Rooms.Entries()) {
        add(m_ui->m_BuildRoomsList, FromUtf8(r->GetDisplayName(&db)));
        m_Rooms.push_back(r->GetIndex());
    }
    for (const auto& [day, title] : DayGridDays(db)) {
        add(m_ui->m_BuildDaysList, title);
        m_Days.push_back(day);
    }
}

ProgrammeBuildDialog::~ProgrammeBuildDialog() = default;

int ProgrammeBuildDialog::exec()
{
    return Prompts::Get().RunDialog(*this);
}

void ProgrammeBuildDialog::accept()
{
    QString error;
    // With the group unticked the times are not read at all, so a half-typed span there does not
    // keep the dialog open.
    if (m_ui->m_BuildCreateGroup->isChecked()) {
        std::vector<ProgrammeBuilder::FramePattern::Slot> spans;
        std::string why;
        if (!ProgrammeBuilder::ReadTimeSpans(ToUtf8(m_ui->m_BuildTimesEdit->text()), spans, why))
            error = QStringLiteral("Times: %1.").arg(FromUtf8(why));
        else if (Checked(false).empty())
            error = QStringLiteral("Choose at least one room for the new sessions.");
        else if (Checked(true).empty())
            error = QStringLiteral("Choose at least one day for the new sessions.");
    }
    m_ui->m_BuildErrorLabel->setText(error);
    m_ui->m_BuildErrorLabel->setVisible(!error.isEmpty());
    if (error.isEmpty())
        QDialog::accept();
}

int ProgrammeBuildDialog::MinutesPerTalk() const
{
    return m_ui->m_BuildMinutesSpin->value();
}

bool ProgrammeBuildDialog::Repair() const
{
    return m_ui->m_BuildRepairCheck->isChecked();
}

// With rows 0 and 2 ticked and m_Rooms holding 4, 7, 9, the result is 4, 9.
std::vector<index_t> ProgrammeBuildDialog::Checked(bool days) const
{
    const QListWidget* list = days ? m_ui->m_BuildDaysList : m_ui->m_BuildRoomsList;
    const std::vector<index_t>& indices = days ? m_Days : m_Rooms;
    std::vector<index_t> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out.push_back(indices[static_cast<size_t>(i)]);
    return out;
}

ProgrammeBuilder::FramePattern ProgrammeBuildDialog::Pattern() const
{
    ProgrammeBuilder::FramePattern f;
    std::string why;
    // Yields an empty pattern both when no sessions are wanted and when the times do not read.
    if (!m_ui->m_BuildCreateGroup->isChecked() ||
        !ProgrammeBuilder::ReadTimeSpans(ToUtf8(m_ui->m_BuildTimesEdit->text()), f.spans, why))
        return {};
    f.rooms = Checked(false);
    f.days = Checked(true);
    // One zero per chosen day, in the order of f.days, so that the caller can fill in a track for
    // each: three days give 0, 0, 0.
    f.tracks.assign(f.days.size(), 0);
    return f;
}

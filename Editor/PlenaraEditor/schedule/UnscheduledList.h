#pragma once

// The talks in no session and the posters in no poster session, beside the day grid: many can be selected and
// dragged onto a block at once. The drag carries their indices (kScheduleEntriesMime). Filtering matches every
// word of the filter text without regard to case or accents, as the filter of the element lists does.

#include "Indexable.h"

#include <QListWidget>

#include <string>
#include <vector>

class ConferenceDB;

class UnscheduledList : public QListWidget
{
    Q_OBJECT

public:
    enum Role { IndexRole = Qt::UserRole, PosterRole, FoldedRole };

    explicit UnscheduledList(QWidget* parent = nullptr);

    // Refills from the database, keeping the selection of entries still listed and the filter.
    void Fill(const ConferenceDB& db);
    void SetFilterText(const QString& text);
    int ShownCount() const;
    // The selected entries, in list order (hidden rows excluded).
    void Selected(std::vector<index_t>& talks, std::vector<index_t>& posters) const;

    // What a drag of the selected rows carries (the caller owns it).
    QMimeData* SelectionMimeData() const { return mimeData(selectedItems()); }

signals:
    void countChanged();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

private:
    void ApplyFilter();
    QStringList m_Words;
};

#pragma once

#include <QLabel>
#include <QPixmap>

#include <algorithm>

// The Rooms tab's floor image: the whole image scaled into the room the tab has, in its proportions. A plain
// label asks for its image's full size as its minimum, so one large floorplan would make the window that large
// for good; this one shrinks with the window (down to a thumbnail) and keeps the image's aspect through
// height-for-width. Positions are fractions of the label, so clicks and the pin follow the scale.
class FloorImageLabel : public QLabel
{
public:
    explicit FloorImageLabel(QWidget* parent = nullptr) : QLabel(parent)
    {
        setScaledContents(true);
        setMinimumSize(kSmallest, kSmallest);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return !pixmap().isNull(); }
    int heightForWidth(int width) const override
    {
        const QPixmap shown = pixmap();
        if (shown.isNull() || shown.width() <= 0)
            return QLabel::heightForWidth(width);
        return std::max(kSmallest, static_cast<int>(static_cast<qint64>(width) * shown.height() / shown.width()));
    }
    QSize minimumSizeHint() const override { return QSize(kSmallest, kSmallest); }

private:
    static constexpr int kSmallest = 16;
};

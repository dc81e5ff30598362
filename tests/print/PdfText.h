#pragma once

// Reads a PDF back as the poppler tools see it: the text of each page, the page count and the page sizes.

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

struct PdfTool
{
    bool ok = false; // ran and exited 0 without complaints about the file
    QString out;
    QString err;
};

inline PdfTool RunPdfTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    PdfTool r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // poppler reports damage ("Syntax Error", "Syntax Warning") on stderr and still exits 0.
    r.ok = p.exitCode() == 0 && !r.err.contains(QLatin1String("Syntax")) && !r.err.contains(QLatin1String("Error"));
    return r;
}

// One text per page; `layout` keeps the columns of a line together (a label and its right-aligned page number);
// `crop` (in points from the top left) reads only that part of each page.
inline QStringList PdfPageTexts(const QString& path, bool layout = false, const QRect& crop = QRect())
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    if (!crop.isNull())
        args << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y") << QString::number(crop.y())
             << QStringLiteral("-W") << QString::number(crop.width()) << QStringLiteral("-H")
             << QString::number(crop.height());
    args << path << QStringLiteral("-");
    const PdfTool r = RunPdfTool(QStringLiteral("pdftotext"), args);
    if (!r.ok)
        return {};
    QStringList pages = r.out.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// "Page size: 595.276 x 841.89 pts (A4)" per page: width and height in whole points.
inline QList<QSize> PdfPageSizes(const QString& path, int pages)
{
    const PdfTool r = RunPdfTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QString::number(pages), path});
    QList<QSize> sizes;
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QLatin1String("size:"));
        if (!line.startsWith(QLatin1String("Page")) || at < 0)
            continue;
        const QStringList words = line.mid(at + 5).simplified().split(QLatin1Char(' '));
        if (words.size() >= 3)
            sizes << QSize(qRound(words[0].toDouble()), qRound(words[2].toDouble()));
    }
    return sizes;
}

// Text without any white space, so that a title wrapped over lines (or broken inside a long word) still matches;
// compatibility characters folded, so that the ligature glyphs of "fi" and "fl" read as their letters.
inline QString Squeezed(const QString& s)
{
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace())
            out += c;
    return out;
}

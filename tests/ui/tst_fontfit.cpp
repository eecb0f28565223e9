#include "LineBox.h"
#include "MemoBox.h"
#include "PageWindow.h"
#include "WindowServices.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

#include <cmath>

// Row 1 with Latin descenders and Japanese, drawn in the font that the environment's fontconfig
// file (or Windows' message font) gives, at the environment's scale: every glyph stays inside its
// control, clear of the row just inside the frame. Run once per family and scale.
class TestFontFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void glyphsClearOfTheFrames_data();
    void glyphsClearOfTheFrames();

private:
    PageWindow window_;
    WindowServices services_{window_};
};

namespace {
const QString kSample = QStringLiteral("Hello, 世界 (Copy) gjpqy");

// Where a control's text is drawn: the pixels that change when the text goes in.
QRect glyphs(const QImage& with, const QImage& without, const QRect& area) {
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The rows that text takes drawn alone at scale, nothing clipped, over as many device columns
// from its first glyph as width.
int rowsAlone(const QString& text, const QFont& font, qreal scale, int width) {
    const QFontMetrics metrics(font);
    QImage page(
        (QSizeF(metrics.horizontalAdvance(text) + 20, 4 * metrics.height()) * scale).toSize(),
        QImage::Format_RGB32);
    page.setDevicePixelRatio(scale);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(10, 2 * metrics.height()), text);
    painter.end();
    QImage blank(page.size(), page.format());
    blank.fill(Qt::white);
    QRect ink = glyphs(page, blank, page.rect());
    ink.setWidth(width);
    return glyphs(page, blank, ink).height();
}

void setText(QWidget* control, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(text);
    } else {
        qobject_cast<QAbstractButton*>(control)->setText(text);
    }
}
}  // namespace

void TestFontFit::initTestCase() {
    // The family the run is for must be what the window got, or the run proves nothing.
    const QString family = qEnvironmentVariable("VANTRELIX_FIT_FAMILY");
    if (!family.isEmpty()) QCOMPARE(QFontInfo(window_.font()).family(), family);
    services_.setRowText(1, kSample);
    services_.setRowText(PageWindow::kMemoRow, kSample);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
    // No focus frame or cursor, which would move with the text.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    qInfo("window font %s %d px (line %d), button font %s %d px (line %d), scale %.2f",
          qPrintable(QFontInfo(window_.font()).family()), QFontInfo(window_.font()).pixelSize(),
          QFontMetrics(window_.font()).height(),
          qPrintable(QFontInfo(window_.copyButton(1)->font()).family()),
          QFontInfo(window_.copyButton(1)->font()).pixelSize(),
          QFontMetrics(window_.copyButton(1)->font()).height(), window_.devicePixelRatio());
}

void TestFontFit::glyphsClearOfTheFrames_data() {
    QTest::addColumn<QWidget*>("control");
    // Whether the text must end before the right frame: the boxes' text runs on past it.
    QTest::addColumn<bool>("across");
    QTest::newRow("line box") << static_cast<QWidget*>(window_.lineBox(1)) << false;
    QTest::newRow("memo") << static_cast<QWidget*>(window_.memo()) << false;
    QTest::newRow("Copy") << static_cast<QWidget*>(window_.copyButton(1)) << true;
    QTest::newRow("記憶") << static_cast<QWidget*>(window_.storeButton()) << true;
    for (int page = 1; page <= PageWindow::kPageCount; ++page)
        QTest::addRow("page %d", page) << static_cast<QWidget*>(window_.pageButton(page)) << true;
}

void TestFontFit::glyphsClearOfTheFrames() {
    QFETCH(QWidget*, control);
    QFETCH(bool, across);
    const qreal scale = window_.devicePixelRatio();
    const QImage with = control->grab().toImage();
    const QString text = qobject_cast<QAbstractButton*>(control)
                             ? qobject_cast<QAbstractButton*>(control)->text()
                             : kSample;
    setText(control, QString());
    const QImage without = control->grab().toImage();
    setText(control, text);
    QCOMPARE(with.size(), without.size());

    // The frame, then one clear row (or column) of the control's own background.
    // A radio button has no frame: its own edge is where it ends.
    const int frame =
        qobject_cast<QRadioButton*>(control)
            ? 0
            : control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control);
    const QSize size = control->size();
    // A device pixel belongs to the logical row or column that holds its centre, and to the
    // inner one when its centre is on the line between them.
    const auto from = [scale](int logical) { return int(std::ceil(logical * scale - 0.5)); };
    const auto to = [scale](int logical) { return int(std::floor(logical * scale - 0.5)); };
    const QRect clear(QPoint(from(frame + 1), from(frame + 1)),
                      QPoint(to(size.width() - frame - 1), to(size.height() - frame - 1)));

    // Ink is looked for in the device pixels wholly inside the frame: Wine 10's theme draws the
    // frame's corners longer or shorter from one paint to the next, text or not. The controls
    // clip their text to the frame, so text that reaches it still shows on the clear row.
    QRect area(QPoint(std::ceil(frame * scale), std::ceil(frame * scale)),
               QPoint(std::floor((size.width() - frame) * scale) - 1,
                      std::floor((size.height() - frame) * scale) - 1));
    // The memo's scroll bars change with its text; its text is drawn in the viewport.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        const QRect viewport = memo->viewport()->geometry();
        area &= QRect(std::floor(viewport.left() * scale), 0, std::floor(viewport.width() * scale),
                      std::floor(viewport.bottom() * scale));
    }
    const QRect ink = glyphs(with, without, area);
    QVERIFY2(!ink.isEmpty(), "no text drawn");

    qInfo(
        "%s: glyph rows %d to %d, columns %d to %d; clear of the frame: rows %d to %d, columns "
        "%d to %d (of %dx%d)",
        QTest::currentDataTag(), ink.top(), ink.bottom(), ink.left(), ink.right(), clear.top(),
        clear.bottom(), clear.left(), clear.right(), with.width(), with.height());
    QVERIFY2(ink.top() >= clear.top() && ink.bottom() <= clear.bottom(), "cut above or below");
    // Nothing clipped short of the frame either (the style's label rect, the box's text area): as
    // tall as the same text drawn alone, give or take the row that a fractional baseline moves.
    const int alone = rowsAlone(text, control->font(), scale, ink.width());
    QVERIFY2(ink.height() >= alone - 1,
             qPrintable(QStringLiteral("clipped: %1 rows of %2").arg(ink.height()).arg(alone)));
    // Every text starts clear of the left frame; the boxes' text runs on past the right one.
    QVERIFY2(ink.left() >= clear.left(), "cut on the left");
    if (across) QVERIFY2(ink.right() <= clear.right(), "cut on the right");
}

QTEST_MAIN(TestFontFit)
#include "tst_fontfit.moc"

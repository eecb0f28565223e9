#include "PageWindow.h"

#include "AccessibleRoles.h"
#include "ActionNote.h"
#include "ButtonFont.h"
#include "ExecutableIcon.h"
#include "FontFit.h"
#include "FrameWatch.h"
#include "LayoutTable.h"
#include "LineBox.h"
#include "MemoBox.h"
#include "PageOption.h"
#include "PageOptionStyle.h"
#include "PushButtonStyle.h"
#include "SingleLineValidator.h"
#include "StoreButton.h"
#include "WindowPlacement.h"

#include <QAbstractNativeEventFilter>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

#include "vantrelix.xpm"

namespace {
constexpr int px(int twips) {
    return twips / ControlLayout::kTwipsPerPixel;
}

// The first control of a kind in the table: row 1's line box and Copy button.
constexpr const ControlLayout& firstOf(ControlKind kind) {
    return *std::find_if(kLayoutTable.begin(), kLayoutTable.end(),
                         [kind](const ControlLayout& c) { return c.kind == kind; });
}
}  // namespace

// A font fitted to row 1 fits every row: the line boxes have one height, and so do the Copy
// buttons.
static_assert(std::all_of(kLayoutTable.begin(), kLayoutTable.end(), [](const ControlLayout& c) {
    const bool fitted =
        c.kind == ControlKind::LineBox || (c.kind == ControlKind::PushButton && c.row > 0);
    return !fitted || c.height == firstOf(c.kind).height;
}));

// Every row has one box and one Copy button, and the memo is the last row.
static_assert([] {
    std::array<int, PageWindow::kRowCount + 1> boxes{}, buttons{};
    for (const ControlLayout& control : kLayoutTable) {
        if (control.row < 1) continue;
        if (control.row > PageWindow::kRowCount) return false;
        if (control.kind == ControlKind::MemoBox && control.row != PageWindow::kMemoRow)
            return false;
        ++(control.isBox() ? boxes : buttons)[control.row];
    }
    for (int row = 1; row <= PageWindow::kRowCount; ++row)
        if (boxes[row] != 1 || buttons[row] != 1) return false;
    return true;
}());

QString PageWindow::accessibleNameOf(const ControlLayout& control) {
    // Named by what the user sees: the rows from the top, not the controls' numbers; "row" as in
    // the notes and messages.
    switch (control.kind) {
        case ControlKind::LineBox:
            return tr("Row %1").arg(control.row);
        case ControlKind::MemoBox:
            return tr("Memo");
        case ControlKind::OptionButton:
            // Qt tells screen readers of no group that the selectors belong to; the name says it.
            return tr("Page %1 of %2").arg(control.number()).arg(kPageCount);
        case ControlKind::PushButton:
            // The user's language first: English speech reads the kanji as unknown letters.
            if (control.row < 0) return tr("Store page (記憶)");
            if (control.row == kMemoRow) return tr("Copy memo");
            return tr("Copy row %1").arg(control.row);
    }
    return {};
}

PageWindow::PageWindow(QWidget* parent)
    : QWidget(parent),
      pageGroup_(new QButtonGroup(this)),
      singleLine_(new SingleLineValidator(this)),
      buttonStyle_(new PushButtonStyle),
      pageStyle_(new PageOptionStyle),
      frameWatch_(new FrameWatch(*this)) {
    AccessibleRoles::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrelix"));
    setWindowIcon(icon());
    // Windows then greys Size in the system menu and draws no sizing border; other systems take
    // the fixed size alone.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    buttonStyle_->setParent(this);
    pageStyle_->setParent(this);

    fitFonts();
    createControls();
    // Made after the controls, so that it is not in the tab order among them.
    note_ = new ActionNote(this);
    setFixedSize(px(kFormWidthTwips), px(kFormHeightTwips));
    placeOnScreen();
    copyButton(1)->setFocus();  // tab index 0
    connect(pageGroup_, &QButtonGroup::idClicked, this, &PageWindow::pageClicked);
    // After the click's receivers: the page is shown by then, or the choice was put back.
    connect(pageGroup_, &QButtonGroup::idClicked, this, &PageWindow::notePageShown);
}

void PageWindow::notePageShown(int page) {
    // A screen reader hears of a selector turned on, not of the boxes' new texts. Not at start,
    // before the window is shown.
    if (isVisible() && pageButton(page)->isChecked()) showNote(0, tr("Page %1 shown").arg(page));
}

void PageWindow::fitFonts() {
    // The desktop's own family, at a size the boxes hold; the children take it from the window.
    // Set before the controls exist, so that their texts are laid out once.
    const QFont fitted = FontFit::within(font(), px(firstOf(ControlKind::LineBox).height),
                                         style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    if (fitted != font()) setFont(fitted);
    // 記憶 is taller than the Copy buttons and shares their font.
    buttonFont_ = FontFit::within(ButtonFont::font(), px(firstOf(ControlKind::PushButton).height),
                                  buttonStyle_->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

void PageWindow::createControls() {
    for (const int index : kCreationOrder) {
        const ControlLayout& control = kLayoutTable[index];
        QWidget* const widget = createControl(control);
        widget->setObjectName(QLatin1String(control.name));
        widget->setAccessibleName(accessibleNameOf(control));
        widget->setGeometry(control.geometry());
    }
}

QWidget* PageWindow::createControl(const ControlLayout& control) {
    const QString caption = QString::fromUtf8(control.caption);
    switch (control.kind) {
        case ControlKind::LineBox:
            return createLineBox(control.row, caption);
        case ControlKind::MemoBox:
            return createMemo(caption);
        case ControlKind::PushButton:
            return control.row < 0 ? createStoreButton(caption)
                                   : createCopyButton(control.row, caption);
        case ControlKind::OptionButton:
            return createPageButton(control.number(), caption);
    }
    Q_UNREACHABLE();
    return nullptr;
}

QWidget* PageWindow::createLineBox(int row, const QString& caption) {
    auto* const box = new LineBox(this);
    // Qt's own limit would cut a longer text short without a word; the box refuses what is too
    // long by itself, with one.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(singleLine_);
    // The text goes in last, so that it is laid out only once.
    box->setText(caption);
    connect(box, &LineBox::doubleClicked, this, [this, row] { emit rowDoubleClicked(row); });
    connect(box, &LineBox::textChanged, this, [this, row] { emit boxChanged(row); });
    connect(box, &LineBox::refused, this, [this, row](TextEntry entry, qsizetype length) {
        emit lineRefused(row, entry, length);
    });
    return lineBoxes_.at(row - 1) = box;
}

QWidget* PageWindow::createMemo(const QString& caption) {
    memo_ = new MemoBox(this);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->horizontalScrollBar()->setAccessibleName(tr("Memo horizontal"));
    memo_->verticalScrollBar()->setAccessibleName(tr("Memo vertical"));
    // Tab moves on to the next control, as in the line boxes.
    memo_->setTabChangesFocus(true);
    memo_->setPlainText(caption);
    connect(memo_, &MemoBox::doubleClicked, this, [this] { emit rowDoubleClicked(kMemoRow); });
    connect(memo_, &MemoBox::textChanged, this, [this] { emit boxChanged(kMemoRow); });
    connect(memo_, &MemoBox::refused, this, [this](TextEntry entry, qsizetype length) {
        emit lineRefused(kMemoRow, entry, length);
    });
    return memo_;
}

QWidget* PageWindow::createCopyButton(int row, const QString& caption) {
    auto* const button = new QPushButton(caption, this);
    button->setStyle(buttonStyle_);
    button->setFont(buttonFont_);
    connect(button, &QPushButton::clicked, this, [this, row] { emit copyClicked(row); });
    return copyButtons_.at(row - 1) = button;
}

QWidget* PageWindow::createStoreButton(const QString& caption) {
    storeButton_ = new StoreButton(caption, this);
    storeButton_->setStyle(buttonStyle_);
    storeButton_->setFont(buttonFont_);
    connect(storeButton_, &QPushButton::clicked, this, &PageWindow::storeClicked);
    return storeButton_;
}

QWidget* PageWindow::createPageButton(int page, const QString& caption) {
    // The digit is the access key (Alt+2), underlined as Qt and Windows draw access keys.
    auto* const button = new PageOption(u'&' + caption, this);
    button->setStyle(pageStyle_);
    pageGroup_->addButton(button, page);
    return pageButtons_.at(page - 1) = button;
}

void PageWindow::placeOnScreen() {
    // Inside the area that the taskbar or panels leave free, frame and title bar included. The
    // frame is known once the native window exists on Windows, only after it is shown on X11.
    const QScreen* const screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QWindow* const native = windowHandle();
    const QMargins frame = native && !native->frameMargins().isNull()
                               ? native->frameMargins()
                               : WindowPlacement::kLikelyFrame;
    const QPoint wanted = available.topLeft() + QPoint(px(kFormLeftTwips), px(kFormTopTwips));
    move(WindowPlacement::frameTopLeft(available, size(), frame, wanted));
}

QIcon PageWindow::icon() {
    // The sizes drawn for Windows, so that the taskbar and Alt+Tab need not enlarge the 32.
    QIcon icon;
    for (const QImage& image : Platform::ExecutableIcon::images())
        icon.addPixmap(QPixmap::fromImage(image));
    if (!icon.isNull()) return icon;
    // Compiled in as an array, the XPM is read without QImageReader, which would first look
    // through the image format plugins on disk.
    return QIcon(QPixmap::fromImage(QImage(vantrelix_xpm)));
}

void PageWindow::showNote(int row, const QString& text) {
    note_->showIn(roomNear(row), text);
}

int PageWindow::rowOf(const QWidget* widget) const {
    for (int row = 1; row <= kRowCount; ++row)
        if (widget == copyButton(row) ||
            widget == (row == kMemoRow ? static_cast<QWidget*>(memo_) : lineBox(row)))
            return row;
    if (widget == storeButton_) return kMemoRow;
    for (const QRadioButton* option : pageButtons_)
        if (widget == option) return 0;
    return -1;
}

QList<QRect> PageWindow::roomNear(int row) const {
    struct Area {
        int row;
        QRect rect;
    };
    std::vector<Area> areas;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    for (int r = 1; r < kMemoRow; ++r) {
        const LineBox* const box = lineBox(r);
        // Qt's boxes keep 2 pixels between the frame and the text. A text wider than the box
        // fills it.
        const int start = frame + 2 + box->textMargins().left();
        const int end = start + box->fontMetrics().horizontalAdvance(box->text());
        const QRect inner = box->rect().adjusted(0, 0, -frame, 0);
        if (end < inner.right())
            areas.push_back(
                {r, QRect(QPoint(end + 1, 0), inner.bottomRight()).translated(box->pos())});
    }
    // Rows together, for a note of several lines: where each box of a run of rows is free, and
    // the gaps between.
    const std::size_t lines = areas.size();
    for (std::size_t first = 0; first + 1 < lines; ++first) {
        QRect run = areas[first].rect;
        for (std::size_t next = first + 1;
             next < lines && areas[next].row == areas[next - 1].row + 1; ++next) {
            const QRect lower = areas[next].rect;
            run = QRect(QPoint(std::max(run.left(), lower.left()), run.top()),
                        QPoint(std::min(run.right(), lower.right()), lower.bottom()));
            if (run.width() <= 0) break;
            areas.push_back({areas[first].row, run});
        }
    }
    // Below the memo's last line, within what it shows.
    const QWidget* const page = memo_->viewport();
    QTextCursor last(memo_->document());
    last.movePosition(QTextCursor::End);
    const int textBottom = memo_->cursorRect(last).bottom();
    if (textBottom < page->height() - 1)
        areas.push_back(
            {kMemoRow, QRect(QPoint(0, std::max(textBottom + 1, 0)), page->rect().bottomRight())
                           .translated(page->mapTo(this, QPoint()))});
    // The row itself, then the nearest; below before above, where the eye goes next.
    std::stable_sort(areas.begin(), areas.end(), [row](const Area& a, const Area& b) {
        const int da = std::abs(a.row - row) * 2 + (a.row < row);
        const int db = std::abs(b.row - row) * 2 + (b.row < row);
        return da < db;
    });
    QList<QRect> room;
    for (const Area& area : areas) room << area.rect;
    return room;
}

void PageWindow::setLineLimit(int units) {
    for (LineBox* box : lineBoxes_) box->setLineLimit(units);
    memo_->setLineLimit(units);
}

void PageWindow::setVisible(bool visible) {
    const bool opening = visible && !opened_;
    if (opening) {
        opened_ = true;
        // Again with the frame the system has given the window by now.
        placeOnScreen();
        emit aboutToOpen();
    }
    QWidget::setVisible(visible);
    // Before opened(), whose receivers may ask a question in an event loop of its own.
    if (visible) frameWatch_->watch();
    if (opening) emit opened();
}

void PageWindow::addNativeFilter(QAbstractNativeEventFilter* filter) {
    nativeFilters_.append(filter);
}

void PageWindow::removeNativeFilter(QAbstractNativeEventFilter* filter) {
    nativeFilters_.removeAll(filter);
}

bool PageWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    for (QAbstractNativeEventFilter* filter : nativeFilters_)
        if (filter->nativeEventFilter(eventType, message, result)) return true;
    return QWidget::nativeEvent(eventType, message, result);
}

void PageWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closeRequested(event);
}

#include "PageWindow.h"

#include "AccessibleRoles.h"
#include "ActionNote.h"
#include "ButtonFont.h"
#include "ExecutableIcon.h"
#include "FontFit.h"
#include "LayoutTable.h"
#include "LineBox.h"
#include "MemoBox.h"
#include "PageOption.h"
#include "PageOptionStyle.h"
#include "PushButtonStyle.h"
#include "SingleLineValidator.h"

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
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <array>
#include <limits>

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
    // Named by what the user sees: the rows from the top, not the controls' numbers.
    switch (control.kind) {
        case ControlKind::LineBox:
            return tr("Line %1").arg(control.row);
        case ControlKind::MemoBox:
            return tr("Memo");
        case ControlKind::OptionButton:
            return tr("Page %1").arg(control.number());
        case ControlKind::PushButton:
            if (control.row < 0) return tr("記憶 (store the page)");
            if (control.row == kMemoRow) return tr("Copy memo");
            return tr("Copy line %1").arg(control.row);
    }
    return {};
}

PageWindow::PageWindow(QWidget* parent)
    : QWidget(parent),
      pageGroup_(new QButtonGroup(this)),
      singleLine_(new SingleLineValidator(this)),
      buttonStyle_(new PushButtonStyle),
      pageStyle_(new PageOptionStyle) {
    AccessibleRoles::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrelix"));
    setWindowIcon(icon());
    buttonStyle_->setParent(this);
    pageStyle_->setParent(this);

    fitFonts();
    createControls();
    // Made after the controls, so that it is not in the tab order among them.
    note_ = new ActionNote(this);
    placeOnScreen();
    copyButton(1)->setFocus();  // tab index 0
    connect(pageGroup_, &QButtonGroup::idClicked, this, &PageWindow::pageClicked);
    // Ctrl+S from any control is a click on 記憶.
    auto* const store = new QShortcut(QKeySequence::Save, this);
    connect(store, &QShortcut::activated, storeButton_, &QPushButton::click);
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
    storeButton_ = new QPushButton(caption, this);
    storeButton_->setStyle(buttonStyle_);
    storeButton_->setFont(buttonFont_);
    connect(storeButton_, &QPushButton::clicked, this, &PageWindow::storeClicked);
    return storeButton_;
}

QWidget* PageWindow::createPageButton(int page, const QString& caption) {
    auto* const button = new PageOption(caption, this);
    button->setStyle(pageStyle_);
    pageGroup_->addButton(button, page);
    return pageButtons_.at(page - 1) = button;
}

void PageWindow::placeOnScreen() {
    // Inside the area that the taskbar or panels leave free, frame and title bar included.
    const QScreen* const screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    setFixedSize(px(kFormWidthTwips), px(kFormHeightTwips));
    move(origin + QPoint(px(kFormLeftTwips), px(kFormTopTwips)));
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

void PageWindow::setLineLimit(int units) {
    for (LineBox* box : lineBoxes_) box->setLineLimit(units);
    memo_->setLineLimit(units);
}

void PageWindow::setVisible(bool visible) {
    const bool opening = visible && !opened_;
    if (opening) {
        opened_ = true;
        emit aboutToOpen();
    }
    QWidget::setVisible(visible);
    if (opening) emit opened();
}

void PageWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closeRequested(event);
}

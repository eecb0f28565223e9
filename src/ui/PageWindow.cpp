#include "PageWindow.h"

#include "ButtonFont.h"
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
#include <QShortcut>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "vantrelix.xpm"

namespace {
constexpr int px(int twips) {
    return twips / ControlLayout::kTwipsPerPixel;
}

int checked(int number, int count, const char* what) {
    if (number < 1 || number > count) qFatal("PageWindow: no %s %d", what, number);
    return number - 1;
}

// The pencil's pixels. Qt's XPM reader took 0.12 M instructions at start-up for these 1024
// (callgrind), this loop 0.02 M: the drawing has one character per pixel and its colours as
// #RRGGBB or None; anything else is left to Qt.
QImage pencil() {
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(vantrelix_xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
        perPixel != 1)
        return QImage(vantrelix_xpm);
    std::array<QRgb, 256> table{};  // None: transparent
    for (int i = 1; i <= colours; ++i) {
        const char* const line = vantrelix_xpm[i];
        if (const char* const rgb = std::strstr(line, " c #"))
            table[uchar(line[0])] = 0xff000000u | QRgb(std::strtoul(rgb + 4, nullptr, 16));
        else if (!std::strstr(line, " c None"))
            return QImage(vantrelix_xpm);
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const auto* const row = reinterpret_cast<const uchar*>(vantrelix_xpm[1 + colours + y]);
        auto* const pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) pixels[x] = table[row[x]];
    }
    return image;
}

int memoRow() {
    for (const ControlLayout& control : kLayoutTable)
        if (control.kind == ControlKind::MemoBox) return control.row;
    return -1;
}
}  // namespace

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
            if (control.row == memoRow()) return tr("Copy memo");
            return tr("Copy line %1").arg(control.row);
    }
    return {};
}

PageWindow::PageWindow(QWidget* parent) : QWidget(parent), optionGroup_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrelix"));
    setWindowIcon(icon());

    const QFont buttonFont = ButtonFont::font();
    auto* const singleLine = new SingleLineValidator(this);
    auto* const optionStyle = new PageOptionStyle;
    optionStyle->setParent(this);
    auto* const buttonStyle = new PushButtonStyle;
    buttonStyle->setParent(this);

    for (const int index : kCreationOrder) {
        const ControlLayout& control = kLayoutTable[index];
        const QString caption = QString::fromUtf8(control.caption);
        const int number = control.number();
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::LineBox: {
                // The text goes in last, so that it is laid out only once.
                auto* box = new LineBox(this);
                box->setMaxLength(std::numeric_limits<int>::max());
                box->setValidator(singleLine);
                box->setText(caption);
                boxes_[number - 1] = widget = box;
                break;
            }
            case ControlKind::MemoBox: {
                auto* memo = new MemoBox(this);
                memo->setLineWrapMode(QPlainTextEdit::NoWrap);
                memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                // Tab moves on to the next control, as in the line boxes.
                memo->setTabChangesFocus(true);
                memo->setPlainText(caption);
                boxes_[number - 1] = widget = memo;
                break;
            }
            case ControlKind::PushButton: {
                auto* button = new QPushButton(caption, this);
                button->setStyle(buttonStyle);
                button->setFont(buttonFont);
                commands_[number - 1] = button;
                widget = button;
                break;
            }
            case ControlKind::OptionButton: {
                auto* button = new PageOption(caption, this);
                button->setStyle(optionStyle);
                optionGroup_->addButton(button, number);
                options_[number - 1] = button;
                widget = button;
                break;
            }
        }
        widget->setObjectName(QLatin1String(control.name));
        widget->setAccessibleName(accessibleNameOf(control));
        widget->setGeometry(control.geometry());
        controls_[index] = widget;
    }

    const QPoint screenOrigin = QGuiApplication::primaryScreen()
                                    ? QGuiApplication::primaryScreen()->geometry().topLeft()
                                    : QPoint();
    setGeometry(QRect(screenOrigin + QPoint(px(kFormLeftTwips), px(kFormTopTwips)),
                      QSize(px(kFormWidthTwips), px(kFormHeightTwips))));
    setFixedSize(px(kFormWidthTwips), px(kFormHeightTwips));
    commands_[0]->setFocus();

    // Ctrl+S from any control is a click on 記憶.
    auto* const store = new QShortcut(QKeySequence::Save, this);
    connect(store, &QShortcut::activated, commands_[kCommandCount - 1], &QPushButton::click);
}

QIcon PageWindow::icon() {
    // Compiled in as an array, the XPM is read without QImageReader, which would first look
    // through the image format plugins on disk.
    return QIcon(QPixmap::fromImage(pencil()));
}

int PageWindow::indexOf(const QString& name) {
    for (int i = 0; i < int(kLayoutTable.size()); ++i)
        if (name == QLatin1String(kLayoutTable[i].name)) return i;
    return -1;
}

LineBox* PageWindow::lineBox(int box) const {
    if (box == kMemoBox) qFatal("PageWindow: box %d is the memo", box);
    return static_cast<LineBox*>(boxes_[checked(box, kBoxCount, "box")]);
}

MemoBox* PageWindow::memo() const {
    return static_cast<MemoBox*>(boxes_[kMemoBox - 1]);
}

QPushButton* PageWindow::command(int number) const {
    return commands_[checked(number, kCommandCount, "push button")];
}

QRadioButton* PageWindow::option(int page) const {
    return options_[checked(page, kOptionCount, "option button")];
}

void PageWindow::setVisible(bool visible) {
    if (visible && !loaded_) {
        loaded_ = true;
        if (loadHandler_) loadHandler_();
    }
    QWidget::setVisible(visible);
}

void PageWindow::closeEvent(QCloseEvent* event) {
    if (closeGuard_ && !closeGuard_())
        event->ignore();
    else
        event->accept();
}

#include "BoxText.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace BoxText {

QString withPathsShortened(const QString& text) {
    // A path ends at a space, or at the brackets and quotes that messages set around it (the
    // Japanese ones name a folder as 「…」).
    static const QRegularExpression kRun(
        QStringLiteral("[^\\s「」『』()（）\"“”]{%1,}").arg(kLongestPath + 1));
    QString shown;
    qsizetype done = 0;
    for (auto runs = kRun.globalMatch(text); runs.hasNext();) {
        const QRegularExpressionMatch run = runs.next();
        const QStringView path = run.capturedView();
        if (!path.contains(u'/') && !path.contains(u'\\')) continue;
        const qsizetype kept = kLongestPath / 2;
        shown += QStringView(text).sliced(done, run.capturedStart() - done);
        shown += path.first(kept);
        shown += QChar(0x2026);
        shown += path.last(kept - 1);
        done = run.capturedEnd();
    }
    if (done == 0) return text;
    shown += QStringView(text).sliced(done);
    return shown;
}

void setFitted(QMessageBox& box, const QString& text) {
    const QString shown = withPathsShortened(text);
    box.setText(shown);
    if (shown != text) box.setDetailedText(text);
}

}  // namespace BoxText

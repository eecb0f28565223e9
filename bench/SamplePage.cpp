#include "SamplePage.h"

#include "Cp932Codec.h"

#include <QByteArray>
#include <QStringList>

#include <stdexcept>

namespace SamplePage {

namespace {

// 表, ソ and 能 end in the byte 0x5C, which the code must never take for a backslash.
const QStringList kMemoLines = {
    QStringLiteral("会議メモ 2024-05-01: 表計算の見積もり v2 を送付 (担当: 佐藤)"),
    QStringLiteral("TODO: 〒100-0005 東京都千代田区丸の内1-1-1 宛に請求書"),
    QStringLiteral("SELECT * FROM 顧客 WHERE 区分 = 'ソフト' ORDER BY 登録日;"),
    QStringLiteral("Wi-Fi: VANTRELIX-5G / password は金庫の中、能力開発室"),
    QStringLiteral("お世話になっております。ご確認のほど、よろしくお願いいたします。"),
    QStringLiteral("https://example.jp/calendar?week=21&user=tanaka  予定表"),
    QStringLiteral("ｶﾀｶﾅ ﾒﾓ: ﾊﾝｶｸ 42 件、C:\\Users\\tanaka\\Documents\\見積.xlsx"),
    QString(),
};

qsizetype encodedSize(const QString& text) {
    Cp932Codec codec;
    QByteArray bytes;
    if (!std::holds_alternative<std::monostate>(codec.encodeAppend(text, bytes)))
        throw std::runtime_error("sample text is not code page 932");
    return bytes.size();
}

}  // namespace

PageRecord ofSize(qsizetype fileBytes) {
    PageRecord record;
    for (int k = 1; k < kMemoEntry; ++k)
        record.entry(k) = QStringLiteral("行 %1: snippet テキスト No.%1").arg(k);

    qsizetype used = 0;
    for (int k = 1; k < kMemoEntry; ++k) used += encodedSize(record.entry(k)) + 2;
    used += 2;  // the memo's own line end

    QString memo;
    qsizetype memoBytes = 0;
    for (qsizetype i = 0;; ++i) {
        const QString& line = kMemoLines[i % kMemoLines.size()];
        const qsizetype lineBytes = encodedSize(line) + (i > 0 ? 2 : 0);
        if (used + memoBytes + lineBytes + 3 > fileBytes) break;
        if (i > 0) memo += u"\r\n";
        memo += line;
        memoBytes += lineBytes;
    }
    // Top up with ASCII to the exact size; the last line must not be empty or it would be
    // dropped on reading.
    const qsizetype missing = fileBytes - used - memoBytes;
    if (missing < 3) throw std::runtime_error("sample page too small");
    memo += u"\r\n";
    memo += QString(missing - 2, u'x');
    record.entry(kMemoEntry) = memo;
    return record;
}

QString fileText(const PageRecord& record) {
    QString text;
    for (const QString& value : record.entries) {
        text += value;
        text += u"\r\n";
    }
    return text;
}

}  // namespace SamplePage

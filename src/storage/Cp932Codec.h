#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>
#include <QStringView>

#include <variant>

struct UConverter;
struct USet;

// Code page 932 (ICU "windows-31j") both ways, never substituting: a character without a
// mapping, or a byte sequence that is not code page 932, is an error. The only characters
// stored as another code point are the JIS X 0208 ones Linux names differently (U+301C and
// six more, listed in docs/characters.md).
class Cp932Codec {
    Q_DECLARE_TR_FUNCTIONS(Cp932Codec)

public:
    struct DecodeError {
        qsizetype byteOffset;  // where the offending sequence starts
        QByteArray bytes;      // the offending sequence
    };
    struct EncodeError {
        qsizetype offset;  // UTF-16 index of the offending character
        char32_t codePoint;
        char32_t instead;  // a form code page 932 holds in its place (￥ for ¥, 鴎 for 鷗), or 0
    };

    Cp932Codec();
    ~Cp932Codec();
    Cp932Codec(const Cp932Codec&) = delete;
    Cp932Codec& operator=(const Cp932Codec&) = delete;

    // Empty when ICU has no windows-31j converter.
    QString openError() const { return openError_; }

    std::variant<QString, DecodeError> decode(QByteArrayView bytes);
    // Appends the encoding of text to out; on failure out holds a partial encoding.
    std::variant<std::monostate, EncodeError> encodeAppend(QStringView text, QByteArray& out);

private:
    qsizetype firstPrivateUseFallback(QStringView text);
    bool roundTrips(char32_t codePoint);
    char32_t lookAlike(char32_t codePoint);

    UConverter* converter_ = nullptr;
    USet* roundTrip_ = nullptr;        // made the first time a private-use character is stored
    UConverter* fallbacks_ = nullptr;  // opened the first time a character is refused
    QString openError_;
};

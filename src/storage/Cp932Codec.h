#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>
#include <QStringView>

#include <variant>

struct UConverter;

// Code page 932 (ICU "windows-31j") both ways, never substituting: a character without a
// mapping or best-fit fallback, or a byte sequence that is not code page 932, is an error.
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
    UConverter* converter_ = nullptr;
    QString openError_;
};

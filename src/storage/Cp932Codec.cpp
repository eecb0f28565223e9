#include "Cp932Codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace {

// ICU's table rotates three control codes the IBM way (0x1A -> U+001C, 0x1C -> U+007F,
// 0x7F -> U+001A); code page 932 on Windows maps them to themselves. None of these bytes can be
// a trail byte, so they always stand for one character.
struct Rotation {
    char16_t icu;
    char16_t windows;
};
constexpr Rotation kRotatedControls[] = {{0x1C, 0x1A}, {0x7F, 0x1C}, {0x1A, 0x7F}};

char16_t icuToWindows(char16_t c) {
    for (const Rotation& r : kRotatedControls)
        if (r.icu == c) return r.windows;
    return c;
}

char16_t windowsToIcu(char16_t c) {
    for (const Rotation& r : kRotatedControls)
        if (r.windows == c) return r.icu;
    return c;
}

bool hasRotatedControl(QByteArrayView bytes) {
    for (const Rotation& r : kRotatedControls) {
        if (bytes.contains(static_cast<char>(r.windows))) return true;
    }
    return false;
}

bool hasRotatedControl(QStringView text) {
    for (const Rotation& r : kRotatedControls) {
        if (text.contains(QChar(r.windows))) return true;
    }
    return false;
}

// Best-fit forms that Windows applies for code page 932 and ICU's fallback table lacks: the JIS
// X 0208 cent, pound and not signs go to their full-width look-alikes.
struct BestFit {
    UChar32 codePoint;
    char bytes[2];
};
constexpr BestFit kExtraBestFit[] = {
    {0x00A2, {'\x81', '\x91'}},
    {0x00A3, {'\x81', '\x92'}},
    {0x00AC, {'\x81', '\xCA'}},
};

void bestFitOrStop(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                   UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED) return;  // leaves the error set: conversion stops here
    for (const BestFit& fit : kExtraBestFit) {
        if (fit.codePoint == codePoint) {
            *status = U_ZERO_ERROR;
            ucnv_cbFromUWriteBytes(args, fit.bytes, 2, 0, status);
            return;
        }
    }
}

char32_t codePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

}  // namespace

Cp932Codec::Cp932Codec() {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status)) {
        openError_ = tr("the code page 932 converter is not available (%1)")
                         .arg(QString::fromLatin1(u_errorName(status)));
        converter_ = nullptr;
        return;
    }
    // ICU's defaults would write 0xFC 0xFC for an unmappable character and decode bad bytes
    // to U+001A, both silently.
    ucnv_setFromUCallBack(converter_, bestFitOrStop, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Best-fit mappings: the JIS forms that input methods type (U+301C and the like) are
    // stored as their code page 932 look-alikes.
    ucnv_setFallback(converter_, true);
}

Cp932Codec::~Cp932Codec() {
    if (converter_) ucnv_close(converter_);
}

std::variant<QString, Cp932Codec::DecodeError> Cp932Codec::decode(QByteArrayView bytes) {
    ucnv_resetToUnicode(converter_);
    // Code page 932 maps every one- or two-byte sequence to a single BMP character.
    QString text(bytes.size(), Qt::Uninitialized);
    auto* target = reinterpret_cast<UChar*>(text.data());
    UChar* const targetBegin = target;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter_, &target, targetBegin + text.size(), &source,
                   bytes.data() + bytes.size(), nullptr, true, &status);
    if (U_FAILURE(status)) {
        char invalid[32];
        int8_t invalidLength = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter_, invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored)) invalidLength = 0;
        const qsizetype end = source - bytes.data();
        return DecodeError{end - invalidLength, QByteArray(invalid, invalidLength)};
    }
    text.truncate(target - targetBegin);
    if (hasRotatedControl(bytes)) {
        for (QChar& c : text) c = QChar(icuToWindows(c.unicode()));
    }
    return text;
}

std::variant<std::monostate, Cp932Codec::EncodeError> Cp932Codec::encodeAppend(QStringView text,
                                                                               QByteArray& out) {
    ucnv_resetFromUnicode(converter_);
    QString rotated;
    if (hasRotatedControl(text)) {
        rotated = text.toString();
        for (QChar& c : rotated) c = QChar(windowsToIcu(c.unicode()));
        text = rotated;
    }
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    char* target = out.data() + start;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* const sourceBegin = source;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter_, &target, out.data() + out.size(), &source,
                     sourceBegin + text.size(), nullptr, true, &status);
    out.truncate(target - out.constData());
    if (U_FAILURE(status)) {
        UChar invalid[8];
        int8_t invalidLength = 8;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter_, invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored) || invalidLength <= 0) invalidLength = 1;
        const qsizetype offset = (source - sourceBegin) - invalidLength;
        return EncodeError{offset, codePointAt(text, offset)};
    }
    return std::monostate{};
}

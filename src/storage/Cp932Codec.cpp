#include "Cp932Codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>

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

// The JIS X 0208 characters that Linux's JIS mappings (glibc's EUC-JP, Shift_JIS and
// Shift_JISX0213, and the input methods that follow them) give other code points than code page
// 932 does: the same character at the same code, so they are stored there and read back with
// code page 932's code points. Every other character without a mapping is refused, even where
// ICU's fallback table has a look-alike; docs/characters.md says why.
struct SameJisCharacter {
    UChar32 codePoint;
    char bytes[2];
};
constexpr SameJisCharacter kSameJisCharacters[] = {
    {0x00A2, {'\x81', '\x91'}},  // cent sign, read back as U+FFE0
    {0x00A3, {'\x81', '\x92'}},  // pound sign, U+FFE1
    {0x00AC, {'\x81', '\xCA'}},  // not sign, U+FFE2
    {0x2014, {'\x81', '\x5C'}},  // em dash, U+2015
    {0x2016, {'\x81', '\x61'}},  // double vertical line, U+2225
    {0x2212, {'\x81', '\x7C'}},  // minus sign, U+FF0D
    {0x301C, {'\x81', '\x60'}},  // wave dash, U+FF5E
};

// ICU's look-alike for these is an ASCII byte, which code page 932 reads as a backslash and a
// tilde; JIS X 0208 has the yen sign and the overline themselves, in full width.
struct LookAlike {
    char32_t codePoint;
    char32_t instead;
};
constexpr LookAlike kAsciiLookAlikes[] = {{0x00A5, 0xFFE5}, {0x203E, 0xFFE3}};

void sameJisCharacterOrStop(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                            UChar32 codePoint, UConverterCallbackReason reason,
                            UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED) return;  // leaves the error set: conversion stops here
    for (const SameJisCharacter& same : kSameJisCharacters) {
        if (same.codePoint == codePoint) {
            *status = U_ZERO_ERROR;
            ucnv_cbFromUWriteBytes(args, same.bytes, 2, 0, status);
            return;
        }
    }
}

bool isPrivateUseUnit(char16_t unit) {
    // U+E000..U+F8FF, and the high surrogates of planes 15 and 16.
    return (unit >= 0xE000 && unit <= 0xF8FF) || (unit >= 0xDB80 && unit <= 0xDBFF);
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
    ucnv_setFromUCallBack(converter_, sameJisCharacterOrStop, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
}

Cp932Codec::~Cp932Codec() {
    if (roundTrip_) uset_close(roundTrip_);
    if (fallbacks_) ucnv_close(fallbacks_);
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
    const qsizetype convertible = firstPrivateUseFallback(text);
    const qsizetype start = out.size();
    out.resize(start + 2 * convertible);
    char* target = out.data() + start;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* const sourceBegin = source;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter_, &target, out.data() + out.size(), &source,
                     sourceBegin + convertible, nullptr, true, &status);
    out.truncate(target - out.constData());
    qsizetype offset = convertible;
    if (U_FAILURE(status)) {
        UChar invalid[8];
        int8_t invalidLength = 8;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter_, invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored) || invalidLength <= 0) invalidLength = 1;
        offset = (source - sourceBegin) - invalidLength;
    } else if (offset == text.size()) {
        return std::monostate{};
    }
    const char32_t codePoint = codePointAt(text, offset);
    return EncodeError{offset, codePoint, lookAlike(codePoint)};
}

qsizetype Cp932Codec::firstPrivateUseFallback(QStringView text) {
    // ICU uses its fallback table for private-use characters even with fallbacks off: U+F86F
    // would be stored as 0x87 0x82, which reads back as U+2116. The user-defined characters
    // (U+E000..U+E757) round-trip and are kept.
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    for (const char16_t* unit = std::find_if(begin, end, isPrivateUseUnit); unit != end;
         unit = std::find_if(unit + 1, end, isPrivateUseUnit)) {
        const qsizetype offset = unit - begin;
        if (!roundTrips(codePointAt(text, offset))) return offset;
    }
    return text.size();
}

bool Cp932Codec::roundTrips(char32_t codePoint) {
    if (!roundTrip_) {
        UErrorCode status = U_ZERO_ERROR;
        roundTrip_ = uset_openEmpty();
        ucnv_getUnicodeSet(converter_, roundTrip_, UCNV_ROUNDTRIP_SET, &status);
        if (U_FAILURE(status)) uset_clear(roundTrip_);  // refuses rather than guesses
    }
    return uset_contains(roundTrip_, static_cast<UChar32>(codePoint));
}

char32_t Cp932Codec::lookAlike(char32_t codePoint) {
    for (const LookAlike& ascii : kAsciiLookAlikes)
        if (ascii.codePoint == codePoint) return ascii.instead;
    // ICU's fallback table, asked through a converter of its own so that the one that stores
    // never has fallbacks on.
    UErrorCode status = U_ZERO_ERROR;
    if (!fallbacks_) {
        fallbacks_ = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status)) {
            fallbacks_ = nullptr;
            return 0;
        }
        ucnv_setFromUCallBack(fallbacks_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &status);
        ucnv_setFallback(fallbacks_, true);
    }
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(codePoint));
    char bytes[8];
    UChar back[4];
    const int32_t byteCount =
        ucnv_fromUChars(fallbacks_, bytes, sizeof bytes, source, length, &status);
    const int32_t backLength = ucnv_toUChars(fallbacks_, back, 4, bytes, byteCount, &status);
    if (U_FAILURE(status) || backLength != 1 || back[0] < 0x80 || back[0] == codePoint) return 0;
    return back[0];
}

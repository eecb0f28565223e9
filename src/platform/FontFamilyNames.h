#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

// The names an installed font family goes by, in every language the font gives. Qt lists a
// family under one of them only, chosen by the locale: "IPAPGothic" under C, "IPA Pゴシック"
// under ja_JP.
class FontFamilyNames {
public:
    // All names of the installed families that go by `name`, in any case, `name` itself among
    // them; empty when no installed font goes by it.
    static QStringList of(const QString& name) { return ofEach({name}).constFirst(); }
    // The same for each of `names` at once, in their order.
    static QList<QStringList> ofEach(const QStringList& names);
};

}  // namespace Platform

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace platform {

// Texts shown to the player are localised through Qt Linguist: the English
// wording is the source text (the key), translations live in
// resources/translations/tonrix_<language>.ts, and a text without a
// translation shows the key itself. Write keys where lupdate finds them:
//   tr("Paused")                                   in a QObject class
//   QCoreApplication::translate("Tonrix", "...")   elsewhere
// and run `cmake --build <build> --target tonrix-lupdate` to refresh the
// .ts files.

// Fills the "%@" and "%d" placeholders of a (translated) pattern with
// `arguments`, left to right, in ONE pass: what an argument brings in
// ("%@", "%d", "%1") is never substituted again.
//   format(tr("%@ (%d songs)"), {name, count})
// - "%@" takes the argument's text (numbers in their shortest form),
//   "%d" (also "%i", "%ld", "%lld") the argument as an integer;
// - "%1$@", "%2$d", ... name the argument by position, so a translation
//   can reorder them;
// - "%%" gives one "%"; a placeholder without an argument gives nothing;
//   any other "%" sequence is kept as it is.
QString format(const QString &pattern, const QVariantList &arguments);

} // namespace platform

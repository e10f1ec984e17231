/*
 * Turns the server's reply into a clinic list and narrows it; no state is kept between calls.
 * keep() relies on find(), so codes are compared there without regard to case.
 */
#include "ui/pages/sign_in/login_store.h"

QList<LoginStore> login_stores::fromReply(const Js& reply) {
    QList<LoginStore> out;
    for (const Js& item : reply.list(QStringLiteral("stores")))
        out.append({item.s(QStringLiteral("slug")), item.s(QStringLiteral("name"))});
    return out;
}

QList<LoginStore> login_stores::filter(const QList<LoginStore>& all, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return all;
    QList<LoginStore> out;
    for (const LoginStore& s : all)
        if (s.name.toLower().contains(q)) out.append(s);
    return out;
}

std::optional<LoginStore> login_stores::find(const QList<LoginStore>& list, const QString& slug) {
    for (const LoginStore& s : list)
        if (s.slug.compare(slug, Qt::CaseInsensitive) == 0) return s;
    return std::nullopt;
}

std::optional<LoginStore> login_stores::keep(const QList<LoginStore>& shown,
                                             const std::optional<LoginStore>& selected) {
    // The entry comes from the shown list, not from the old selection, so a changed name is picked
    // up. If the selected clinic is filtered out and two remain, nothing is selected.
    if (selected)
        if (auto same = find(shown, selected->slug)) return same;
    if (shown.size() == 1) return shown.first();
    return std::nullopt;
}

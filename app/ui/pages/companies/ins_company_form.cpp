/*
 * Edits one insurance company: its general terms on one card and a rule for each service on the
 * other, with a worked example that follows the typing. The constructor keeps the company in c_
 * and build() fills the fields and rows. An edit leads to refresh(), which works out the example
 * from current(), a new InsCompany put together from c_ and what is typed. save() must ask
 * refusal() before it sends current(), since current() takes an unreadable amount as zero or as
 * none instead of reporting it. c_ itself stays as it was opened.
 */
#include "ui/pages/companies/ins_company_form.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "core/text/amount_text.h"
#include "core/text/format.h"
#include "data/local/app_session.h"
#include "data/records/ins_split.h"
#include "data/records/med_essentials.h"
#include "net/api_client.h"
#include "nuv_ui/cards/bottom_bar.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/labeled.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "nuv_ui/theme/text_styles.h"
#include "ui/billing/ins_wording.h"
#include "ui/nav/dialogs.h"
#include "ui/nav/nav.h"
#include "ui/pages/companies/ins_rule_row.h"
#include "ui/parts/band_seg.h"
#include "ui/parts/clinic_header.h"
#include "ui/parts/page_parts.h"
#include "ui/parts/request_outcome.h"

namespace {

constexpr int kFormInfoGlyph = 59534;  // "info"

QString formT(const char* key) {
    return L::t(QString::fromLatin1(key));
}

// Only blanks: "kg" typed in a cap is no cap at all, and is refused rather than taken as none.
bool formBlank(const QString& text) {
    return AmountText::blank(text);
}

// Rounds to two decimals: 12.346 becomes 1234.6, then 1235, then 12.35.
double formCents(double amount) {
    return std::round(amount * 100) / 100;
}

// A typed amount: none when blank; a refusal when it is not a plain number of zero or more.
struct FormAmount {
    std::optional<double> value;
    bool bad = false;
};
// Blank and zero are kept apart: a blank text gives no value, "0" gives the value 0, and both
// count as good. This matters for the caps and service prices, where none and 0 are different
// terms.
FormAmount formRead(const QString& text) {
    if (formBlank(text)) return {};
    const std::optional<double> read = AmountText::read(text);
    if (!read || *read < 0) return {std::nullopt, true};
    return {read, false};
}

// Why a typed amount cannot be kept: the field named when it is no amount at all, the rule on
// amounts when it is below zero; none when blank or readable.
std::optional<QString> formMoneyRefusal(const QString& text, const QString& field) {
    if (formBlank(text)) return std::nullopt;
    // Reads the text itself instead of using formRead(), whose single flag does not tell an
    // unreadable text from an amount below zero.
    const std::optional<double> read = AmountText::read(text);
    if (!read) return AmountText::refusal(field);
    if (*read < 0) return formT("ins.badAmount");
    return std::nullopt;
}

// Makes one input field. A number field always gets the decimal keyboard and left-to-right text,
// whatever the last two arguments say. A maxLength of zero or less leaves the limit at the field's
// default. The key becomes the object name, by which changeEvent() files the typed text.
Field* formEntry(const QString& key, const QString& text, int maxLength, bool number,
                 std::optional<KeyboardKind> keyboard = std::nullopt, bool ltr = false) {
    FieldOptions o;
    if (maxLength > 0) o.maxLength = maxLength;
    o.keyboard = number ? KeyboardKind::decimal : keyboard;
    o.ltr = number || ltr;
    auto* f = new Field(text, o);
    if (!key.isEmpty()) f->setObjectName(key);
    return f;
}

// The reverse of reading a cap: no value gives an empty field, which formRead() takes as no value
// again.
QString formOptText(const std::optional<double>& v) {
    return v ? format::fmtNum(*v) : QString();
}

}  // namespace

// Starts from a copy of the given company, or from an empty one when there is none; isNew_ keeps
// that difference for the heading, the first percentage and the active switch.
InsCompanyForm::InsCompanyForm(std::optional<InsCompany> company, QWidget* parent)
    : PageFrame(parent), c_(company ? company->copy() : InsCompany()), isNew_(!company) {
    setObjectName(QStringLiteral("insCompanyForm"));
    // A share kind other than 1 is treated as a percentage, so kind_ is always 0 or 1 and one of
    // the two share fields is always in use.
    kind_ = c_.shareKind == 1 ? 1 : 0;
    active_ = c_.active;
    // The keys are the object names of the fields, as termsCard() looks them up by these. A new
    // company starts with a share of 20 percent; for a company with a fixed share the percentage
    // field starts empty instead of showing a 0.
    build({{QStringLiteral("insName"), c_.name},
           {QStringLiteral("insNameEn"), c_.nameEn},
           {QStringLiteral("insPhone"), c_.phone},
           {QStringLiteral("insNote"), c_.note},
           {QStringLiteral("insPct"),
            isNew_ ? QStringLiteral("20") : (kind_ == 0 ? format::fmtNum(c_.sharePct) : QString())},
           {QStringLiteral("insFixed"), kind_ == 1 ? format::fmtNum(c_.shareFixed) : QString()},
           {QStringLiteral("insShareMax"), formOptText(c_.shareMax)},
           {QStringLiteral("insCoverMax"), formOptText(c_.coverMax)},
           {QStringLiteral("insDisc"), c_.discPct > 0 ? format::fmtNum(c_.discPct) : QString()}},
          {});

    // The button is made once and lives in the footer, outside the body, so a rebuild in another
    // language gives it a new label only.
    save_ = new Btn(formT("med.save"), BtnKind::primary);
    save_->setObjectName(QStringLiteral("insSave"));
    save_->setIcon(glyph::kTick);
    save_->setFullWidth(true);
    QPointer<InsCompanyForm> self(this);
    save_->setOnPressed([self] {
        if (self && !self->busy_) Uncaught::spawn(self->save());
    });
    setFooter(new BottomBar(save_, QMargins(16, 10, 16, 10)));
    // Comes last, when fields, rows and button all exist: it shows the share field that fits kind_
    // and fills in the first example.
    refresh();
}

// Makes the header and both cards from nothing. The constructor passes the company's own texts and
// no rules; changeEvent() passes what the old widgets held. It points the field members at new
// widgets, so the old ones must be read before this call.
void InsCompanyForm::build(const QHash<QString, QString>& texts, const QHash<long long, RuleEntry>& rules) {
    setHeader(new ClinicHeader(isNew_ ? formT("ins.newCompany") : ins_wording::companyLabel(c_)));
    auto* body = new QWidget;
    // Sets the direction for the width at this moment; resizeEvent() changes it later without
    // building anything again.
    cards_ =
        new QBoxLayout(width() >= kSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, body);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(12);
    // Both cards get the same share of the room and are aligned to the top, so the shorter one is
    // not stretched to the height of the other.
    cards_->addWidget(termsCard(texts), 1, Qt::AlignTop);
    cards_->addWidget(rulesCard(rules), 1, Qt::AlignTop);
    auto* scroll = new QScrollArea;
    // Lets the page inside follow the width of the scroll area; the cards need that to sit side by
    // side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* pad = new QVBoxLayout(page);
    pad->setContentsMargins(16, 12, 16, 16);
    pad->addWidget(body);
    pad->addStretch(1);
    scroll->setWidget(page);
    setBody(scroll);
}

void InsCompanyForm::changeEvent(QEvent* e) {
    // Before the first build there are no fields to read, which the test of name_ catches.
    if (e->type() == QEvent::LanguageChange && name_) {
        // Made again in the new language with everything typed so far.
        QHash<QString, QString> texts;
        for (Field* f : {name_, nameEn_, phone_, note_, pct_, fixed_, shareMax_, coverMax_, disc_})
            texts.insert(f->objectName(), f->text());
        // What the rows hold is filed by service id, because build() makes new rows and finds each
        // one's entry by that id.
        QHash<long long, RuleEntry> rules;
        for (const InsRuleRow* row : rules_)
            rules.insert(row->service().id, {row->price(), row->out(), row->appr()});
        // The rows belong to the body about to be replaced, and rulesCard() only appends. Left in,
        // they would be read by current() and refusal() along with the new ones.
        rules_.clear();
        build(texts, rules);
        if (save_) save_->setLabel(formT("med.save"));
        // The new share boxes and example box have not been set up yet; refresh() hides and fills
        // them as kind_ and the fields require.
        refresh();
    }
    PageFrame::changeEvent(e);
}

void InsCompanyForm::resizeEvent(QResizeEvent* e) {
    PageFrame::resizeEvent(e);
    // Only the direction of the layout changes, so fields and rows keep their contents and the
    // focus while the window is resized.
    cards_->setDirection(e->size().width() >= kSideBySideFrom ? QBoxLayout::LeftToRight
                                                              : QBoxLayout::TopToBottom);
}

// Builds the card of general terms and sets the field members that current() and refusal() read.
// It has to run before any refresh(), which uses the share boxes and the example made here.
QWidget* InsCompanyForm::termsCard(const QHash<QString, QString>& texts) {
    QPointer<InsCompanyForm> self(this);
    const auto changed = [self](const QString&) {
        if (self) self->refresh();
    };
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    name_ = formEntry(QStringLiteral("insName"), texts.value(QStringLiteral("insName")), 150, false);
    col->addWidget(new Labeled(formT("ins.compName"), name_));
    phone_ = formEntry(QStringLiteral("insPhone"), texts.value(QStringLiteral("insPhone")), 40, false,
                       KeyboardKind::phone, true);
    nameEn_ = formEntry(QStringLiteral("insNameEn"), texts.value(QStringLiteral("insNameEn")), 150, false,
                        std::nullopt, true);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(new Labeled(formT("ins.phone"), phone_), 1);
    pair->addWidget(new Labeled(formT("ins.nameEn"), nameEn_), 1);
    col->addLayout(pair);

    col->addWidget(new KitText(formT("ins.patShare"), [] { return T::reg(12.5, C::muted()); }));
    auto* shareRow = new QHBoxLayout;
    shareRow->setSpacing(10);
    // The choice goes to setKind(), which keeps both share fields in place and only changes which
    // one is seen.
    auto* seg = new BandSeg(
        {formT("ins.byPct"), formT("ins.byFixed")}, kind_,
        [self](int i) {
            if (self) self->setKind(i);
        },
        {QStringLiteral("insKindPct"), QStringLiteral("insKindFixed")}, true);
    shareRow->addWidget(seg);
    pct_ = formEntry(QStringLiteral("insPct"), texts.value(QStringLiteral("insPct")), 16, true);
    fixed_ = formEntry(QStringLiteral("insFixed"), kind_ == 1 ? format::fmtNum(c_.shareFixed) : QString(), 16,
                       true);
    const auto withUnit = [](Field* f, const QString& unit) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(f, 1);
        row->addWidget(new KitText(unit, [] { return T::semi(14); }));
        return box;
    };
    // The boxes are kept as members, not just the fields, so that refresh() hides the unit
    // together with its field.
    pctBox_ = withUnit(pct_, QStringLiteral("%"));
    fixedBox_ = withUnit(fixed_, formT("ins.aVisit"));
    shareRow->addWidget(pctBox_, 1);
    shareRow->addWidget(fixedBox_, 1);
    col->addLayout(shareRow);

    shareMax_ =
        formEntry(QStringLiteral("insShareMax"), texts.value(QStringLiteral("insShareMax")), 16, true);
    coverMax_ =
        formEntry(QStringLiteral("insCoverMax"), texts.value(QStringLiteral("insCoverMax")), 16, true);
    // An empty cap field means there is no cap, and the placeholder says so. line() can be null,
    // hence the test.
    for (Field* cap : {shareMax_, coverMax_})
        if (cap->line()) cap->line()->setPlaceholderText(formT("ins.noCap"));
    auto* caps = new QHBoxLayout;
    caps->setSpacing(10);
    caps->addWidget(new Labeled(formT("ins.shareMax"), shareMax_), 1);
    caps->addWidget(new Labeled(formT("ins.coverMax"), coverMax_), 1);
    col->addLayout(caps);

    disc_ = formEntry(QStringLiteral("insDisc"), c_.discPct > 0 ? format::fmtNum(c_.discPct) : QString(), 16,
                      true);
    auto* discBox = new QWidget;
    auto* discCol = new QVBoxLayout(discBox);
    discCol->setContentsMargins(0, 0, 0, 0);
    discCol->setSpacing(2);
    discCol->addWidget(withUnit(disc_, QStringLiteral("%")));
    discCol->addWidget(new KitText(formT("ins.discountHint"), [] { return T::reg(12, C::muted()); }));
    col->addWidget(new Labeled(formT("ins.discount"), discBox));

    note_ = formEntry(QStringLiteral("insNote"), texts.value(QStringLiteral("insNote")), 400, false);
    col->addWidget(new Labeled(formT("ins.note"), note_));

    // Empty for now; refresh() sets the text and shows or hides the box around it.
    exampleText_ = new KitText({}, [] { return T::reg(13); });
    exampleText_->setObjectName(QStringLiteral("insExample"));
    auto* exampleInner = new QWidget;
    auto* exampleRow = new QHBoxLayout(exampleInner);
    exampleRow->setContentsMargins(0, 0, 0, 0);
    exampleRow->setSpacing(8);
    exampleRow->addWidget(new GlyphBox(kFormInfoGlyph, 18, [] { return ins_wording::blue(); }), 0,
                          Qt::AlignTop);
    exampleRow->addWidget(exampleText_, 1);
    exampleBox_ = new EdgeBox(exampleInner, QMargins(10, 8, 10, 8), C::accentSoft());
    col->addWidget(exampleBox_);

    // The switch is offered only for a company that exists already. A new one has active_ as a
    // fresh InsCompany sets it, and is saved that way.
    if (!isNew_)
        col->addWidget(page_parts::switchTile(formT("ins.compActive"), formT("ins.compActiveHint"), active_,
                                              true, QStringLiteral("insActive"), [self](bool on) {
                                                  if (self) self->active_ = on;
                                              }));
    // Connected once all the fields and the example exist, because refresh() reads nearly all of
    // them on each change.
    for (Field* f : {name_, nameEn_, phone_, note_, pct_, fixed_, shareMax_, coverMax_, disc_})
        connect(f, &Field::changed, this, changed);
    return new CoatCard(inner);
}

// Makes one row for each service on the price list. A row's contents come from kept when it has
// the service, else from the company's saved rule, else the row starts without a rule.
QWidget* InsCompanyForm::rulesCard(const QHash<long long, RuleEntry>& kept) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new KitText(formT("ins.services"), [] { return T::bold(16); }));
    col->addWidget(new KitText(formT("ins.servicesHint"), [] { return T::reg(12.5, C::muted()); }));
    const QList<MedServiceItem> services = AppSession::med().services;
    if (services.isEmpty()) col->addWidget(page_parts::muted(formT("srv.none"), 13));
    QPointer<InsCompanyForm> self(this);
    for (const MedServiceItem& s : services) {
        const auto changed = [self] {
            if (self) self->refresh();
        };
        InsRuleRow* row = nullptr;
        // What was typed before a rebuild goes first. Looking at c_.rules here would bring back
        // the terms as they were when the form was opened.
        if (const auto k = kept.constFind(s.id); k != kept.cend()) {
            row = new InsRuleRow(s, k->price, k->out, k->appr, changed);
        } else {
            std::optional<InsRule> rule;
            // A service without an id above zero is not matched to a saved rule. If several rules
            // name the same service, the first one fills the row.
            if (s.id > 0)
                for (const InsRule& r : c_.rules)
                    if (r.srv == s.id) {
                        rule = r;
                        break;
                    }
            row = InsRuleRow::fromRule(s, rule, changed);
        }
        // The rows stand in the order of the price list, which is also the order in which
        // refusal() checks them and current() writes their rules.
        rules_.append(row);
        col->addWidget(row);
    }
    return new CoatCard(inner);
}

// Anything but 1 counts as the percentage. The field that gets hidden keeps its text, so switching
// back and forth loses nothing, though current() sends the hidden one as 0.
void InsCompanyForm::setKind(int kind) {
    kind_ = kind == 1 ? 1 : 0;
    refresh();
}

// Brings the view in line with the state: which share field shows, the example, and whether the
// save button reacts. It has to be called after each change of kind_, busy_ or a typed text, as
// nothing else updates these.
void InsCompanyForm::refresh() {
    pctBox_->setVisible(kind_ == 0);
    fixedBox_->setVisible(kind_ == 1);
    const QString text = example();
    exampleText_->setText(text);
    // With no services there is no example, and the coloured box would otherwise stand there
    // empty.
    exampleBox_->setVisible(!text.isEmpty());
    // During a save the button gets an empty function, so a press does nothing; the refresh()
    // after busy_ is cleared puts the real handler back.
    if (save_)
        save_->setOnPressed(busy_ ? std::function<void()>() : [self = QPointer<InsCompanyForm>(this)] {
            if (self && !self->busy_) Uncaught::spawn(self->save());
        });
}

// Puts the company together from the form without changing it, for the example and for saving
// alike. It never refuses: an unreadable share or discount counts as 0 and an unreadable cap as
// none, which lets the example go on while someone is still typing.
InsCompany InsCompanyForm::current() const {
    QSet<long long> listed;
    for (const InsRuleRow* row : rules_) listed.insert(row->service().id);
    // Starting from a copy carries along the parts that the form does not show, such as the id
    // that tells the server which company it is.
    InsCompany c = c_.copy();
    c.name = name_->text().trimmed();
    c.nameEn = nameEn_->text().trimmed();
    c.phone = phone_->text().trimmed();
    c.note = note_->text().trimmed();
    c.shareKind = kind_;
    // Only the share in use keeps its amount. With kind_ 1 and a fixed amount of 50, sharePct goes
    // out as 0 even if "20" is still in the hidden field.
    c.sharePct = kind_ == 0 ? formRead(pct_->text()).value.value_or(0) : 0;
    c.shareFixed = kind_ == 1 ? formRead(fixed_->text()).value.value_or(0) : 0;
    // Caps are money and are rounded to cents, while the percentages above and below stay as
    // typed. A cap of 0 remains a cap; only a field without an amount gives none.
    const auto cap = [](const Field* f) -> std::optional<double> {
        const std::optional<double> v = formRead(f->text()).value;
        return v ? std::optional<double>(formCents(*v)) : std::nullopt;
    };
    c.shareMax = cap(shareMax_);
    c.coverMax = cap(coverMax_);
    c.discPct = formRead(disc_->text()).value.value_or(0);
    c.active = active_;
    // Rules of services no longer on the price list go back as they came, ahead of the rows'.
    c.rules.clear();
    for (const InsRule& r : c_.rules)
        if (!listed.contains(r.srv)) c.rules.append(r);
    for (const InsRuleRow* row : rules_) {
        const bool blank = formBlank(row->price());
        // A row with nothing set makes no rule, so clearing a row removes the rule the service
        // had. A typed "0" is not blank and does make a rule, with a price of 0.
        if (!row->out() && !row->appr() && blank) continue;
        InsRule r;
        r.srv = row->service().id;
        r.out = row->out();
        // A service marked out carries neither approval nor price, even if the row still holds
        // them: out with approval on and "80" typed gives a rule with out alone.
        r.appr = row->out() ? false : row->appr();
        // An unreadable price leaves the rule without one. When saving, refusal() has stopped such
        // a text before this point.
        if (!row->out() && !blank)
            if (const std::optional<double> v = formRead(row->price()).value) r.price = formCents(*v);
        c.rules.append(r);
    }
    return c;
}

// Splits one unit of the first service on the price list by the terms as they stand in the form,
// saved or not, and words the result. An empty price list gives an empty text, on which refresh()
// hides the box.
QString InsCompanyForm::example() const {
    const MedEssentials& med = AppSession::med();
    if (med.services.isEmpty()) return {};
    const MedServiceItem& s = med.services.first();
    const InsCompany c = current();
    SplitIn line;
    line.srvId = s.id;
    line.qty = 1;
    line.price = s.price;
    line.taxClass = s.taxClass;
    // The real split of InsSplit is used, so the example follows the same arithmetic instead of a
    // second one kept here. Without a bill rule it is given 0 and false in place of the rule's two
    // values.
    const SplitOut out = InsSplit::split({line}, &c, nullptr, med.billRule ? med.billRule->std : 0,
                                         med.billRule ? med.billRule->inc : false);
    // The amounts are, in order: the service's own price, the gross amount from the split, the
    // insurer's part and the patient's part.
    return L::f(QStringLiteral("ins.example"), {s.label(), format::n0(s.price), format::n0(out.gross),
                                                format::n0(out.insurer), format::n0(out.patient)});
}

// Gives the first reason why the form cannot be saved, or none. The checks go from the top of the
// form downwards, so the user is told of one thing at a time.
std::optional<QString> InsCompanyForm::refusal() const {
    if (name_->text().trimmed().isEmpty()) return formT("ins.needName");
    // Only the share in use is checked, since current() sends the other as 0 and a bad text in a
    // hidden field could not be seen. A blank percentage passes as 0; 100 is still allowed, 100.5
    // is not.
    if (kind_ == 0) {
        const FormAmount pct = formRead(pct_->text());
        if (pct.bad || pct.value.value_or(0) > 100) return formT("ins.badShare");
    } else if (const std::optional<QString> why = formMoneyRefusal(fixed_->text(), formT("ins.byFixed"))) {
        return why;
    }
    // The same limits as for the share: blank counts as no discount, and anything above 100 is
    // refused.
    const FormAmount disc = formRead(disc_->text());
    if (disc.bad || disc.value.value_or(0) > 100) return formT("ins.badDisc");
    // The caps' labels end in " · optional", which a refusal does not repeat.
    const QString sep = QStringLiteral(" · ");
    // section() keeps what stands before the first separator: "Limit · optional" gives "Limit". A
    // label without the separator is used whole.
    if (auto why = formMoneyRefusal(shareMax_->text(), formT("ins.shareMax").section(sep, 0, 0))) return why;
    if (auto why = formMoneyRefusal(coverMax_->text(), formT("ins.coverMax").section(sep, 0, 0))) return why;
    // Prices of services marked out are passed over, as current() drops them. The service's label
    // is put in brackets, because every row has a price field of the same name.
    for (const InsRuleRow* row : rules_)
        if (!row->out())
            if (auto why = formMoneyRefusal(row->price(), formT("ins.compPrice") + QStringLiteral(" (") +
                                                              row->service().label() + u')'))
                return why;
    return std::nullopt;
}

// Checks the form, sends it and closes it after success; on a refusal or a failure it tells why
// and stays open with everything typed.
QCoro::Task<> InsCompanyForm::save() {
    // The button checks busy_ too, but save() can also be reached without it, and two requests for
    // a new company could create it twice.
    if (busy_) co_return;
    QPointer<InsCompanyForm> self(this);
    const QString title = formT("ins.companies");
    // Done before busy_ is set, so a refused form needs nothing undone and can be corrected right
    // after the alert.
    if (const std::optional<QString> refused = refusal()) {
        QCoro::Task<> telling = dialogs::alert(this, title, *refused);
        co_await telling;
        co_return;
    }
    busy_ = true;
    refresh();
    std::optional<Js> reply;
    std::exception_ptr failure;
    try {
        // Put together inside the try, so a failure while building the request is told in the same
        // way as one while sending it.
        QCoro::Task<Js> saving = ApiClient::insCompanySave(current().toJson());
        reply = co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // The form may have been closed and deleted during the request; no member may be touched then,
    // and there is nobody left to tell.
    if (!self) co_return;
    // Cleared for success and failure alike, before the alert, so the form can be used again once
    // the alert is closed.
    busy_ = false;
    refresh();
    const std::optional<QString> told =
        request_outcome::outcomeText(failure, reply, QStringLiteral("ins.online"));
    if (!told) {
        // Pops only when this form is the top page of its Nav; otherwise another page would be
        // closed in its place. The true is the result handed to whoever opened the form and marks
        // it as saved.
        if (auto* nav = qobject_cast<Nav*>(parentWidget()); nav && nav->top() == this) nav->pop(true);
        co_return;
    }
    QCoro::Task<> telling = dialogs::alert(this, title, *told);
    co_await telling;
}

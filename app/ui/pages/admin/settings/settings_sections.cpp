// SettingsPage: the bodies of its sections. Every control changes the page's state through `edit`,
// which marks the page changed and draws it again; nothing is stored before Save.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

#include "core/l10n/l10n.h"
#include "core/log/uncaught.h"
#include "data/local/app_session.h"
#include "nuv_ui/cards/coat_card.h"
#include "nuv_ui/cards/nuv_mode_card.h"
#include "nuv_ui/controls/btn.h"
#include "nuv_ui/controls/field.h"
#include "nuv_ui/controls/icon_btn.h"
#include "nuv_ui/controls/icon_line.h"
#include "nuv_ui/controls/kit_text.h"
#include "nuv_ui/controls/picker.h"
#include "nuv_ui/controls/tag_chip.h"
#include "nuv_ui/theme/c.h"
#include "nuv_ui/theme/glyph.h"
#include "ui/fields/time_box.h"
#include "ui/pages/admin/settings/settings_page.h"
#include "ui/pages/letterhead/letterhead_editor.h"
#include "ui/parts/hint_text.h"
#include "ui/parts/page_parts.h"

namespace {

constexpr int kMinusGlyph = 57691;  // "remove"
constexpr int kPlusGlyph = 57669;   // "add"

// Returns the widget and hands its layout back through col for the caller to fill. The widget owns
// the layout, and it has no parent until the caller places it somewhere.
QWidget* settingsColumn(QVBoxLayout** col, int spacing = 8) {
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    *col = box;
    return w;
}

// A selectable card: the accent border of width 2, the light accent fill and a check mark when chosen.
QWidget* choiceCard(QWidget* content, bool chosen, const QString& key, std::function<void()> onTap) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    // The content takes all the spare width, which keeps the check mark at the far edge whatever
    // the length of the text.
    row->addWidget(content, 1);
    if (chosen) row->addWidget(new GlyphBox(glyph::kTick, 20, [] { return C::accent(); }), 0, Qt::AlignTop);
    CoatCardOptions o;
    o.shadow = false;
    o.radius = 14;
    o.padding = QMargins(12, 10, 12, 10);
    o.border = chosen ? C::accent() : C::line();
    o.borderWidth = chosen ? 2 : 1;
    o.fill = chosen ? C::accentSoft() : C::coat();
    auto* card = new CoatCard(inner, o, std::move(onTap));
    card->setObjectName(key);
    return card;
}

// The label of a weekday (0 Sunday … 6 Saturday) in the interface language.
QString dayLabel(int index) {
    // The position in these tables is also the position of the day in days_, so their order must
    // not change. The index is not checked and has to be between 0 and 6.
    static const char* en[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* fr[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    // Kept as UTF-16 because Latin-1 has no Arabic letters, while the English and French names
    // above fit into it.
    static const char16_t* ar[] = {u"الأحد",  u"الإثنين", u"الثلاثاء", u"الأربعاء",
                                   u"الخميس", u"الجمعة",  u"السبت"};
    if (L::lang() == QLatin1String("en")) return QString::fromLatin1(en[index]);
    if (L::lang() == QLatin1String("fr")) return QString::fromLatin1(fr[index]);
    // Any language other than English and French gets the Arabic names.
    return QString::fromUtf16(ar[index]);
}

}  // namespace

QWidget* SettingsPage::wayBody() {
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col);
    col->addWidget(page_parts::muted(L::t(QStringLiteral("qk.wayFor")), 12.5));
    QPointer<SettingsPage> self(this);
    const QList<NuvModeCard::Item> items{{59636, 2}, {59701, 0}, {57409, 3}, {57922, 8}};
    // One card for each way of working, the quick one first. The card whose value equals quick_ is
    // drawn as chosen, so exactly one of the two is.
    for (const bool quick : {true, false}) {
        auto* card = new NuvModeCard(
            quick, quick_ == quick,
            [self, quick] {
                // Only the page's field changes here; QuickMode itself is switched by save, and
                // only if the value differs from the one in force.
                if (self) self->edit([self, quick] { self->quick_ = quick; });
            },
            L::t(quick ? QStringLiteral("qk.mode") : QStringLiteral("qk.full")),
            L::t(quick ? QStringLiteral("qk.quickHint") : QStringLiteral("qk.fullHint")), items);
        card->setObjectName(quick ? QStringLiteral("wayQuick") : QStringLiteral("wayFull"));
        col->addWidget(card);
    }
    return w;
}

// Every control in this section passes true as the second argument of edit, because only that sets
// hoursDirty_ and makes save send the hours. A new control for the hours must do the same.
QWidget* SettingsPage::hoursBody() {
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col);
    col->addWidget(new HintText(QStringLiteral("qk.hoursFor"), [] { return T::reg(12.5, C::muted()); }));
    col->addWidget(page_parts::ink(L::t(QStringLiteral("qk.days")), 13, 600));
    QPointer<SettingsPage> self(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    // This changes only the order on screen. The stored string still starts with Sunday, so the
    // first chip stands for days_[6].
    const int order[] = {6, 0, 1, 2, 3, 4, 5};  // Saturday first
    for (int i = 0; i < 7; ++i) {
        const int day = order[i];
        // A string that is not seven characters long shows every day as off; the length is tested
        // first so that the index stays in range.
        const bool on = days_.size() == 7 && days_[day] == QLatin1Char('1');
        auto* chip =
            page_parts::choiceChip(dayLabel(day), on, QStringLiteral("hDay%1").arg(day), [self, day] {
                if (!self) return;
                self->edit(
                    [self, day] {
                        // Flips one day in a copy and keeps the others: a tap on Saturday, day 6,
                        // turns "0111110" into "0111111". A string of the wrong length is replaced
                        // by seven zeros first, so the result has seven characters.
                        QString d = self->days_.size() == 7 ? self->days_ : QStringLiteral("0000000");
                        d[day] = d[day] == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
                        self->days_ = d;
                    },
                    true);
            });
        chip->setMinimumHeight(40);
        // Four chips to a row: Saturday to Tuesday in the first, Wednesday to Friday in the
        // second. The chip at i = 5, Thursday, lands in row 1, column 1.
        grid->addWidget(chip, i / 4, i % 4);
    }
    col->addLayout(grid);
    auto* times = new QHBoxLayout;
    times->setSpacing(10);
    // The same code builds both boxes; opening tells whether from_ or to_ is shown and written.
    for (const bool opening : {true, false}) {
        const int minutes = opening ? from_ : to_;
        // The fields hold minutes since midnight, so 1020 is shown as 17:00. The remainder by 24
        // turns 1440 into 00:00, since QTime has no hour 24.
        auto* box = new TimeBox(QTime(minutes / 60 % 24, minutes % 60), [self, opening](QTime t) {
            if (!self) return;
            // A picked time is kept to the five minutes below it.
            const int picked = (t.hour() * 60 + t.minute()) / 5 * 5;
            // For example, 09:43 is 583 minutes; the whole-number division gives 116, and 116
            // times 5 stores 580, which is 09:40.
            self->edit([self, opening, picked] { (opening ? self->from_ : self->to_) = picked; }, true);
        });
        box->setObjectName(opening ? QStringLiteral("hFrom") : QStringLiteral("hTo"));
        auto* pair = new QVBoxLayout;
        pair->addWidget(
            page_parts::muted(L::t(opening ? QStringLiteral("qk.from") : QStringLiteral("qk.to")), 12.5));
        pair->addWidget(box);
        times->addLayout(pair, 1);
    }
    col->addLayout(times);
    col->addWidget(page_parts::ink(L::t(QStringLiteral("qk.slot")), 13, 600));
    auto* slotRow = new QHBoxLayout;
    slotRow->setSpacing(6);
    // A slot that is not among these values, such as 25, leaves all chips unselected and stays in
    // slot_ until one of them is tapped.
    for (const int s : {10, 15, 20, 30, 45, 60}) {
        auto* chip = page_parts::choiceChip(QString::number(s), slot_ == s, QStringLiteral("hSlot%1").arg(s),
                                            [self, s] {
                                                if (self) self->edit([self, s] { self->slot_ = s; }, true);
                                            });
        chip->setMinimumHeight(40);
        slotRow->addWidget(chip, 1);
    }
    col->addLayout(slotRow);
    // This looks at the session and not at the page's fields, so the note stays while the user
    // edits and goes away only after hours have been stored and the page is drawn again.
    if (!AppSession::med().hours) {
        auto* guess = page_parts::muted(L::t(QStringLiteral("qk.hoursGuess")), 12.5);
        guess->setObjectName(QStringLiteral("hoursGuess"));
        col->addWidget(guess);
    }
    return w;
}

// Shows the printer as it is chosen on the page, saved or not. The name and the kind are worked
// out anew on each redraw.
QWidget* SettingsPage::currentBody() {
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col, 4);
    auto* name = page_parts::ink(curName(), 14);
    name->setObjectName(QStringLiteral("setCurName"));
    col->addWidget(name);
    col->addWidget(page_parts::muted(curKind(), 12.5));
    auto* test = new Btn(L::t(QStringLiteral("set.test")), BtnKind::ghost);
    test->setObjectName(QStringLiteral("testPrint"));
    // Unsaved changes do not disable the button; testPrint answers them with a message that
    // explains why nothing is printed.
    test->setEnabled(!rollPrinter_.isEmpty() && !busy_);
    QPointer<SettingsPage> self(this);
    connect(test, &KitTap::tapped, this, [self] {
        if (self) Uncaught::spawn(self->testPrint());
    });
    col->addWidget(test);
    return w;
}

// One selectable row of the roll printer list. The id is what gets stored and compared, the title
// is what the user sees, and an empty id stands for the system row.
QWidget* SettingsPage::printerRow(const QString& title, const QString& subtitle, const QString& id) {
    QVBoxLayout* col = nullptr;
    QWidget* texts = settingsColumn(&col, 2);
    col->addWidget(page_parts::ink(title, 14, 600));
    col->addWidget(page_parts::muted(subtitle, 12));
    QPointer<SettingsPage> self(this);
    // The comparison is exact. A saved printer that is missing from the list therefore marks no
    // row, and the section with the current printer shows it as not found.
    return choiceCard(texts, id == rollPrinter_,
                      QStringLiteral("printerRow-") + (id.isEmpty() ? QStringLiteral("none") : id),
                      [self, id, title] {
                          if (!self) return;
                          // Id and name change together so that they keep describing the same
                          // printer. The system row stores an empty name, as its title is a
                          // translated label and not a printer's name.
                          self->edit([self, id, title] {
                              self->rollPrinter_ = id;
                              self->rollName_ = id.isEmpty() ? QString() : title;
                          });
                      });
}

QWidget* SettingsPage::printersBody() {
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col);
    // A printer's name from the lister serves as both its title and its id.
    for (const QString& name : printers_)
        col->addWidget(printerRow(name, L::t(QStringLiteral("win.kindRow")), name));
    // This row is added even when no printers were found, so the list is never empty and the user
    // can go back to having no roll printer. The badge in column counts it too.
    col->addWidget(
        printerRow(L::t(QStringLiteral("win.sysRow")), L::t(QStringLiteral("win.kindSys")), QString()));
    // The text comes from buildPrinters and is empty until the first listing has finished.
    auto* hint = page_parts::muted(printersHint_, 12);
    hint->setObjectName(QStringLiteral("printersHint"));
    col->addWidget(hint);
    return w;
}

// The picker works with positions, so the items and the names are kept in step: item 0 is the
// print dialog, and item i stands for names[i - 1].
QWidget* SettingsPage::sheetBody() {
    QStringList names = printers_;
    // A saved printer that is not listed now is added at the end, so it stays selected and is not
    // swapped for the dialog when the page is opened without it.
    if (!sheetPrinter_.isEmpty() && !names.contains(sheetPrinter_, Qt::CaseInsensitive))
        names << sheetPrinter_;
    QStringList items{L::t(QStringLiteral("win.a4Dialog"))};
    // Only the label gets the "not found" note. The plain name stays in names, and that is what a
    // choice stores.
    for (const QString& n : names)
        items << (printers_.contains(n, Qt::CaseInsensitive)
                      ? n
                      : n + QStringLiteral(" (") + L::t(QStringLiteral("set.notFound")) + QLatin1Char(')'));
    // Stays 0, the dialog, when no sheet printer is saved. With names "A" and "B" and a saved "b",
    // the match at position 1 gives item 2, because case is ignored.
    int selected = 0;
    if (!sheetPrinter_.isEmpty())
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(sheetPrinter_, Qt::CaseInsensitive) == 0) {
                selected = i + 1;
                break;
            }
    QPointer<SettingsPage> self(this);
    // The handler keeps its own copy of names, so a position still means the printer shown beside
    // it even if printers_ has been replaced since.
    auto* picker = new Picker(items, selected, [self, names](int i) {
        if (!self) return;
        self->edit([self, names, i] {
            // Item 0 and any position outside the list store an empty name, which means the
            // dialog; item 2 stores names[1].
            self->sheetPrinter_ = i <= 0 || i > names.size() ? QString() : names[i - 1];
        });
    });
    picker->setObjectName(QStringLiteral("sheetPicker"));
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col);
    col->addWidget(picker);
    col->addWidget(new HintText(QStringLiteral("win.a4Hint"), [] { return T::reg(12.5, C::muted()); }));
    return w;
}

// Shows a number with a minus and a plus button and keeps no count of its own. A tap passes the
// neighbouring value to set, and the redraw that edit queues builds a new stepper around it. The
// key "copies" gives the object names copiesValue, copiesMinus and copiesPlus.
QWidget* SettingsPage::stepper(const QString& key, int value, int low, int high,
                               std::function<void(int)> set) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* shown = page_parts::ink(QString::number(value), 14, 600);
    shown->setObjectName(key + QStringLiteral("Value"));
    // A fixed width keeps the number's column the same size whatever digits it shows.
    shown->setFixedWidth(26);
    shown->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    row->addWidget(shown);
    QPointer<SettingsPage> self(this);
    auto* minus = new IconBtn(kMinusGlyph);
    minus->setObjectName(key + QStringLiteral("Minus"));
    auto* plus = new IconBtn(kPlusGlyph);
    plus->setObjectName(key + QStringLiteral("Plus"));
    // At a limit the button gets no handler, which is how the range is kept. With copies between 1
    // and 5, a value of 1 leaves minus without one, and a value of 5 does the same for plus.
    if (value > low)
        minus->setOnTap([self, set, value] {
            if (self) self->edit([set, value] { set(value - 1); });
        });
    if (value < high)
        plus->setOnTap([self, set, value] {
            if (self) self->edit([set, value] { set(value + 1); });
        });
    row->addWidget(minus);
    row->addWidget(plus);
    return w;
}

QWidget* SettingsPage::optionsBody() {
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col);
    QPointer<SettingsPage> self(this);
    // Puts a label and its control on one row. The label takes the spare width, so the controls
    // line up at the end of the rows.
    auto line = [&](const QString& label, QWidget* control) {
        auto* row = new QHBoxLayout;
        row->addWidget(page_parts::ink(label, 13.5), 1);
        row->addWidget(control);
        col->addLayout(row);
    };
    // Item 1 stands for 576 dots and item 0 for 384. Any other stored width is shown as item 0 and
    // stays unchanged until the user picks a paper.
    auto* paper = new Picker({L::t(QStringLiteral("prn.paper58")), L::t(QStringLiteral("prn.paper80"))},
                             widthDots_ == 576 ? 1 : 0, [self](int i) {
                                 if (self) self->edit([self, i] { self->widthDots_ = i == 1 ? 576 : 384; });
                             });
    paper->setObjectName(QStringLiteral("paperPicker"));
    // As wide as its longest choice ("58 mm (Sunmi V2 and similar)"), never narrower than the others.
    paper->setMinimumWidth(170);
    line(L::t(QStringLiteral("set.paper")), paper);
    // The setter only assigns the field, because stepper already runs it inside edit; calling edit
    // in it as well would queue a second redraw.
    line(L::t(QStringLiteral("set.copies")), stepper(QStringLiteral("copies"), copies_, 1, 5, [self](int v) {
             if (self) self->copies_ = v;
         }));
    line(L::t(QStringLiteral("set.feed")), stepper(QStringLiteral("feed"), feedLines_, 0, 8, [self](int v) {
             if (self) self->feedLines_ = v;
         }));
    // Builds a check box whose changes go through edit. As with the steppers, the setter given to
    // it should only assign the field.
    auto toggle = [&](const QString& key, bool on, std::function<void(bool)> set) {
        auto* box = new QCheckBox;
        box->setObjectName(key);
        // Set before the signal is connected. Otherwise each redraw with a checked box would emit
        // toggled, mark the page changed and queue another redraw.
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [self, set](bool v) {
            if (self) self->edit([set, v] { set(v); });
        });
        return box;
    };
    line(L::t(QStringLiteral("set.cut")), toggle(QStringLiteral("cutSwitch"), cutPaper_, [self](bool v) {
             if (self) self->cutPaper_ = v;
         }));
    // rasterMode_ is used directly as the picker's position, so the order of the two labels must
    // match the stored values 0 and 1.
    auto* raster =
        new Picker({L::t(QStringLiteral("prn.rasterModern")), L::t(QStringLiteral("prn.rasterCompat"))},
                   rasterMode_, [self](int i) {
                       if (self) self->edit([self, i] { self->rasterMode_ = i == 1 ? 1 : 0; });
                   });
    raster->setObjectName(QStringLiteral("rasterPicker"));
    raster->setFixedWidth(170);
    line(L::t(QStringLiteral("win.raster")), raster);
    line(L::t(QStringLiteral("set.direct")),
         toggle(QStringLiteral("directSwitch"), printDirect_, [self](bool v) {
             if (self) self->printDirect_ = v;
         }));
    col->addWidget(page_parts::ink(L::t(QStringLiteral("set.footer")), 13.5));
    FieldOptions o;
    o.maxLines = 3;
    o.minLines = 3;
    o.fontSize = 13;
    // The field starts from footer_, which follows every keystroke, so a redraw caused by another
    // control does not lose the typed text.
    auto* footer = new Field(footer_, o);
    footer->setObjectName(QStringLiteral("footerField"));
    // Each keystroke marks the page changed without drawing it again, so the field keeps its focus.
    connect(footer, &Field::changed, this, [self](const QString& text) {
        // A signal that brings the text already held is ignored, so it does not mark the page as
        // changed.
        if (!self || text == self->footer_) return;
        self->footer_ = text;
        self->setDirty();
    });
    col->addWidget(footer);
    col->addWidget(new HintText(QStringLiteral("set.footerHint"), [] { return T::reg(12.5, C::muted()); }));
    return w;
}

// Shows each font as a card with samples drawn in that font, so the user can compare them before
// choosing.
QWidget* SettingsPage::fontBody() {
    QVBoxLayout* col = nullptr;
    QWidget* w = settingsColumn(&col);
    col->addWidget(new HintText(QStringLiteral("set.fontHint"), [] { return T::reg(12.5, C::muted()); }));
    QPointer<SettingsPage> self(this);
    for (const FontChoice& choice : AppFonts::choices()) {
        QVBoxLayout* sample = nullptr;
        QWidget* texts = settingsColumn(&sample, 2);
        const QString family = choice.family;
        const std::optional<QStringList> fallback = choice.fallback();
        // Returns a function that builds the style, with family, fallback and sizes copied into
        // it, because it can be called after this turn of the loop is over. The colour is looked
        // up at each call, so it follows the palette in force.
        auto styled = [family, fallback](double size, int weight, bool muted) {
            return [=] {
                TextStyle s = T::reg(size, muted ? C::muted() : C::ink());
                s.weight = weight;
                s.family = family;
                s.fallback = fallback;
                return s;
            };
        };
        QString label = choice.label;
        // Only the font with the id "plex" carries the note that it is the default.
        if (choice.id == QLatin1String("plex"))
            label += QStringLiteral(" (") + L::t(QStringLiteral("set.fontDefault")) + QLatin1Char(')');
        sample->addWidget(new KitText(label, styled(12, 600, true)));
        // The samples cover Arabic text, Latin text with accents, digits, and a bold amount, which
        // is where fonts differ most visibly on this page's cards.
        sample->addWidget(new KitText(QStringLiteral("سارة الخطيب · وصفة طبية"), styled(16, 400, false)));
        auto* latin = new KitText(QStringLiteral("Amlodipine 5 mg · Hélène Dubois"), styled(14, 400, false));
        // Latin text and digits are laid out left to right even when the interface runs from right
        // to left.
        latin->setLtr(true);
        sample->addWidget(latin);
        auto* digits = new KitText(QStringLiteral("0123456789"), styled(14, 400, false));
        digits->setLtr(true);
        sample->addWidget(digits);
        sample->addWidget(new KitText(L::t(QStringLiteral("med.invTotal")) + QStringLiteral("  1,250.00"),
                                      styled(14, 700, false)));
        // A copy for the handler, which runs long after the loop's reference has ended.
        const FontChoice picked = choice;
        col->addWidget(
            choiceCard(texts, font_.id == choice.id, QStringLiteral("font-") + choice.id, [self, picked] {
                // The choice marks the card and changes the section's summary, but the
                // application's font stays as it is until save calls AppFonts::choose.
                if (self) self->edit([self, picked] { self->font_ = picked; });
            }));
    }
    return w;
}

QWidget* SettingsPage::letterheadBody() {
    // The section's card is made anew on every redraw; the form moves into it with what was typed.
    if (!letterhead_) letterhead_ = new LetterheadEditor;
    // The guarded pointer turns null by itself if the form is destroyed along with its card, and
    // the next call then starts with a new form.
    return letterhead_;
}

// A sheet's scrolling column is see-through: what shows between its rows is the sheet's own colour,
// not the toolkit's window grey.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include "support/pictures.h"
#include "ui/parts/page_parts.h"

namespace {

// Paints itself in a colour no widget of the toolkit uses, as a sheet paints its own.
class ScSheet : public QWidget {
  public:
    static QColor fill() { return QColor(0x20, 0x90, 0x40); }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), fill()); }
};

}  // namespace

TEST(SheetColumn, TheSheetsColourShowsBetweenItsRows) {
    ScSheet sheet;
    QVBoxLayout* col = page_parts::sheetColumn(&sheet);
    auto* row = new QWidget;
    row->setFixedHeight(40);
    col->addWidget(row);
    col->addStretch();
    sheet.resize(320, 240);
    sheet.show();
    QCoreApplication::processEvents();
    const QImage shot = sheet.grab().toImage();
    pictures::save(shot, QStringLiteral("parts"), QStringLiteral("sheet-column"), QStringLiteral("en"));
    // Below the row, in the column's empty stretch, and in its side margin.
    EXPECT_EQ(shot.pixelColor(160, 180).rgb(), ScSheet::fill().rgb());
    EXPECT_EQ(shot.pixelColor(5, 20).rgb(), ScSheet::fill().rgb());
}

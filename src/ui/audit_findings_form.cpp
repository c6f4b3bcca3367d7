/*
 * Builds the findings dialog: a summary label, a four-column read-only table with one row per
 * finding, and a close button. show_report refills the table from an audit_report and counts each
 * finding whose rule severity is error, treating every other finding as a warning. Sorting is
 * switched off while rows are filled and on again afterwards, and the document column sorts by the
 * DI kept in its UserRole data. A double-click on any cell reads that DI back from the row's
 * document cell and emits document_chosen with it.
 */
#include "ui/audit_findings_form.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace ejscope::ui {
namespace {

// column_count comes after the four real columns, so its value is the table's width.
enum column { document_column, rule_column, expected_column, found_column, column_count };

// The document cell sorts by DI, not by its text.
class document_item final : public QTableWidgetItem {
 public:
  // The DI goes into UserRole so that both sorting and the double-click handler read the number
  // rather than the displayed text.
  document_item(const QString& text, qint64 di) : QTableWidgetItem(text) { setData(Qt::UserRole, di); }
  // Compares numerically, so DI 9 sorts before DI 10, although "DI 10" comes first as text; a cell
  // without UserRole data converts to 0.
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
  }
};

// The number part is added only when the finding has one, and the date only when it is non-empty;
// for example DI 12 with number 3 and no date gives "DI 12 <kind> № 3".
QString document_text(const audit::finding& f) {
  QString text = QStringLiteral("DI %1 %2").arg(f.di).arg(QString::fromUtf8(audit::kind_name(f.kind)));
  if (f.number) text += QStringLiteral(" № %1").arg(*f.number);
  if (!f.date.empty()) text += QStringLiteral(" ") + QString::fromStdString(f.date);
  return text;
}

// Only the editable flag is cleared, so the cell stays enabled and selectable and can still be
// clicked; the same item is returned so it can be passed straight to setItem.
QTableWidgetItem* read_only(QTableWidgetItem* item) {
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

audit_findings_dialog::audit_findings_dialog(QWidget* parent)
    : QDialog(parent),
      summary_label(named(new QLabel(this), "summaryLabel")),
      findings_table(named(new QTableWidget(0, column_count, this), "findingsTable")),
      close_button(named(new QPushButton(QStringLiteral("Закрыть"), this), "closeButton")) {
  setObjectName(QStringLiteral("auditWindow"));
  setWindowTitle(QStringLiteral("Проверка документов"));
  findings_table->setHorizontalHeaderLabels(
      {QStringLiteral("Документ"), QStringLiteral("Правило"), QStringLiteral("Ожидалось"), QStringLiteral("Найдено")});
  findings_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  findings_table->horizontalHeader()->setStretchLastSection(true);
  findings_table->setMinimumSize(640, 320);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_label);
  layout->addWidget(findings_table);
  layout->addWidget(close_button, 0, Qt::AlignRight);
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);
  // The row index is in the table's current, possibly sorted, order, which item() also uses, so
  // the DI belongs to the row that was clicked; a row without a document cell emits nothing.
  connect(findings_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (const QTableWidgetItem* item = findings_table->item(row, document_column))
      emit document_chosen(static_cast<int>(item->data(Qt::UserRole).toLongLong()));
  });
}

void audit_findings_dialog::show_report(const audit::audit_report& report) {
  // With sorting on, each setItem could move its row at once, and the next cells of the same
  // finding would then land in another row.
  findings_table->setSortingEnabled(false);
  // This also drops rows left over from an earlier report; an empty report leaves the table empty
  // and the summary at zero errors and warnings.
  findings_table->setRowCount(static_cast<int>(report.findings.size()));
  int errors = 0;
  for (int row = 0; row < static_cast<int>(report.findings.size()); ++row) {
    const audit::finding& f = report.findings[static_cast<std::size_t>(row)];
    const bool error = audit::rule_severity(f.what) == audit::severity::error;
    errors += error;
    auto* document = new document_item(document_text(f), f.di);
    document->setToolTip(QString::fromStdString(f.message));
    findings_table->setItem(row, document_column, read_only(document));
    auto* rule = new QTableWidgetItem(QString::fromUtf8(audit::rule_id(f.what)) +
                                      (error ? QStringLiteral(" (ошибка)") : QStringLiteral(" (предупреждение)")));
    rule->setToolTip(QString::fromStdString(f.message));
    findings_table->setItem(row, rule_column, read_only(rule));
    findings_table->setItem(row, expected_column, read_only(new QTableWidgetItem(QString::fromStdString(f.expected))));
    findings_table->setItem(row, found_column, read_only(new QTableWidgetItem(QString::fromStdString(f.found))));
  }
  // Turning sorting back on re-sorts the filled rows by the column the user last chose.
  findings_table->setSortingEnabled(true);
  findings_table->resizeColumnsToContents();
  // The document count comes from the report, not from the rows; with 5 findings of which 2 are
  // errors, the summary shows 2 errors and 3 warnings.
  summary_label->setText(QStringLiteral("Документов: %1, ошибок: %2, предупреждений: %3")
                             .arg(report.documents)
                             .arg(errors)
                             .arg(static_cast<int>(report.findings.size()) - errors));
}

}  // namespace ejscope::ui

#pragma once
// The findings window: what the audit of the documents held found, one row
// a finding (document, rule, expected, found), sortable by any column; a
// double-click on a row asks for that document in the display.
#include <QDialog>

#include "audit/finding.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace ejscope::ui {

class audit_findings_dialog final : public QDialog {
  Q_OBJECT
 public:
  explicit audit_findings_dialog(QWidget* parent = nullptr);

  // Fills the table and the summary line with the report.
  void show_report(const audit::audit_report& report);

  QLabel* summary_label;
  QTableWidget* findings_table;
  QPushButton* close_button;

 signals:
  // The user double-clicked the finding of the document with that DI.
  void document_chosen(int di);
};

}  // namespace ejscope::ui

/*
 * Presents a display_lines object as list rows without copying it. Rows are the line count, and a
 * line is converted from windows-1251 only when DisplayRole asks for it. show_lines swaps the
 * pointer inside one model reset and measures the widest line for the shared size hint.
 */
#include "ui/display_model.h"

#include <QSize>
#include <algorithm>

#include "ui/qt_text.h"

namespace ejscope::ui {

// The shared empty object keeps lines_ non-null before the first show_lines call.
const display_lines display_model::no_lines;

int display_model::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_->size());
}

QVariant display_model::data(const QModelIndex& index, int role) const {
  // Bounds are checked against the lines themselves: the owner may change
  // them before it tells the model.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines_->size())
    return {};
  if (role == Qt::SizeHintRole) {
    // For example, a widest line of 25 characters with an 8-pixel cell gives max(25, 40) × 8 + 8 =
    // 328 pixels.
    constexpr std::size_t columns = 40, padding = 8;
    return QSize(static_cast<int>(std::max(widest_, columns)) * char_width_ + static_cast<int>(padding),
                 line_height_);
  }
  if (role != Qt::DisplayRole) return {};
  return from_cp1251(lines_->line(static_cast<std::size_t>(index.row())));
}

void display_model::set_cell(int char_width, int line_height) {
  // A zero or negative measurement is clamped to 1 pixel.
  char_width_ = char_width > 0 ? char_width : 1;
  line_height_ = line_height > 0 ? line_height : 1;
}

void display_model::show_lines(const display_lines& lines) {
  beginResetModel();
  lines_ = &lines;
  widest_ = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines.line(i);
    // Trailing blanks are ignored, so "ab  " counts as 2 and an all-blank line counts as nothing.
    const std::size_t end = line.find_last_not_of(' ');
    if (end != std::string_view::npos) widest_ = std::max(widest_, end + 1);
  }
  endResetModel();
}

}  // namespace ejscope::ui

#include "tape/documents.h"

#include <cmath>
#include <limits>

namespace ejscope {

int truncate_number(float value) {
  if (std::isnan(value)) return 0;
  // Every int32 bound is exactly representable as a double, so comparing in
  // double decides the saturation before any conversion can overflow.
  double whole = std::trunc(static_cast<double>(value));
  if (whole <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (whole >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(whole);
}

void record_line(receipt& receipt, int line, int kind, int key) {
  // Most receipts have a handful of lines: one block for eight of them (96
  // bytes) instead of a block for one, two, four and eight in turn.
  if (receipt.line_order.empty()) receipt.line_order.reserve(8);
  receipt.line_order[line] = line_ref{kind, key};
}

int total_lines(const receipt& receipt) {
  return receipt.p_count + receipt.cp_count + receipt.d_count + receipt.s_count + receipt.m_count +
         receipt.i_count + receipt.o_count + receipt.l_count + receipt.h_count + receipt.vd_count +
         receipt.e_count;
}

namespace {

void note_number(int n, int& minimum, int& maximum) {
  if (minimum == 0 || minimum > n) {
    minimum = n;
    if (maximum == 0) maximum = n;
  } else if (n > maximum) {
    maximum = n;
  }
}

}  // namespace

void document_store::clear() {
  doc_index = 0;
  documents.clear();
  macs.clear();
}

document& document_store::current_document() {
  // The walk fills the highest slot: slot_map finds it, or adds it at the
  // end, without a search.
  return documents[doc_index];
}

void document_store::note_receipt_number(int n) { note_number(n, receipt_no_min, receipt_no_max); }

void document_store::note_z_number(int n) { note_number(n, z_no_min, z_no_max); }

}  // namespace ejscope

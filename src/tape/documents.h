#pragma once
// The document model: the store of documents read from the electronic
// control tape, each a receipt or a Z-report with its lines and totals.
// Every class is a plain value type owning its members; copying a document
// copies everything below it. Fields that hold an XML attribute bear the
// attribute's tag. Numbers are 32-bit floats holding the value as written
// (sums and prices in hundredths, quantities in thousandths of the unit).
//
// Maps are ordered by key; `operator[]` is the creating access: a missing
// key gets a default-constructed element, which the walk and the renderers
// rely on. Every map, the documents' own included, is a `slot_map`: one
// vector, filled in key order, with no node a document to allocate or free.
#include <cstdint>
#include <string>

#include "tape/slot_map.h"

namespace ejscope {

// Line kinds as recorded in `check::line_order`.
namespace line_kinds {
inline constexpr int P = 1;
inline constexpr int CP = 2;
inline constexpr int D = 3;
inline constexpr int S = 4;
inline constexpr int M = 5;
inline constexpr int I = 6;
inline constexpr int O = 7;
inline constexpr int L = 8;
inline constexpr int H = 9;
inline constexpr int VD = 10;
inline constexpr int E = 11;
}  // namespace line_kinds

// A number of the tape truncated toward zero, saturated at the 32-bit range
// (0 for a NaN) so that no value can overflow the conversion.
int truncate_number(float value);

struct mac {
  float DI = 0;
  float NT = 0;
};

struct ts {
  std::string text;
};

// A `P` or `CP` line.
struct sale {
  float N = 0;
  std::string C, CD, NM;
  float SM = 0, Q = 0, PRC = 0;
  std::string TX;
};

// A `D` or `S` line (discount or surcharge).
struct discount_line {
  float N = 0, TR = 0, TY = 0, ST = 0, NI = 0;
  std::string TX;
  float PR = 0, SM = 0;
};

// An `M` line of a receipt (payment).
struct payment_line {
  float N = 0, T = 0, SM = 0, RM = 0;
  std::string NM, RRN;
};

// An `I` or `O` line (cash in or out).
struct cash_line {
  float N = 0, T = 0;
  std::string NM;
  float SM = 0;
};

// An `L` line; `text` is the element's text.
struct comment_line {
  float N = 0;
  std::string text;
};

// An `H` line; `text` is the element's text.
struct service_info_line {
  float N = 0;
  std::string HP, HT, text;
};

// The `VD` element.
struct cancel_line {
  float N = 0, NI = 0;
};

// One `TX` element of a receipt end.
struct tx {
  std::string TX = " ";
  float TXPR = 0, TXSM = 0, DTPR = 0, DTSM = 0, TXTY = 0, TXAL = 0;
};

// The `E` element and its taxes. `VD` equal to 1 marks a cancelled receipt.
struct receipt_end {
  bool has_tx = false;  // an attribute of a `TX` element of this receipt was read
  float N = 0, NO = 0, SM = 0, SE = 0;
  std::string TX = "0";
  std::string TS = "0";
  std::string FN = "0";
  float TXPR = 0, TXSM = 0, DTPR = 0, DTSM = 0, TXTY = 0, TXAL = 0, CS = 0, VD = 0;
  std::int16_t NS = 0;
  slot_map<tx> tx_lines;
  int tx_count = 0;  // `TX` elements closed
};

// Which line a line number refers to: its kind and its key in that kind's map.
struct line_ref {
  int line_kind = 0;
  int key = 0;
  friend bool operator==(const line_ref&, const line_ref&) = default;
};

// One receipt (`C`). Each per-kind counter is the number of elements of that
// kind already closed, and so the key of the element of that kind being read.
struct receipt {
  float T = 0;  // 0 fiscal receipt, 1 return, 2 service receipt
  int CN = 0;
  std::string ON;
  slot_map<sale> p_lines, cp_lines;
  slot_map<discount_line> d_lines, s_lines;
  slot_map<payment_line> m_lines;
  slot_map<cash_line> i_lines, o_lines;
  slot_map<comment_line> l_lines;
  slot_map<service_info_line> h_lines;
  cancel_line cancel;
  receipt_end end;
  slot_map<line_ref> line_order;  // line number -> line
  int p_count = 0, cp_count = 0, d_count = 0, s_count = 0, m_count = 0, i_count = 0, o_count = 0,
      l_count = 0, h_count = 0, vd_count = 0, e_count = 0;
  int line_no = 1;  // the number the next line element will get
};

// `line_order[line]` := (kind, key), replacing an entry already there.
void record_line(receipt& receipt, int line, int kind, int key);
// The sum of the eleven per-kind counters.
int total_lines(const receipt& receipt);

// A `TXS` element of a Z-report: the totals of one tax.
struct z_tax_total {
  std::string TX, TS;
  float TXPR = 0, TXI = 0, TXO = 0, DTPR = 0, DTI = 0, DTO = 0, TXTY = 0, TXAL = 0, SMI = 0, SMO = 0;
};

// An `M` element inside a Z-report: the totals of one payment form.
struct z_payment_total {
  float T = 0;
  std::string NM;
  float SMI = 0, SMO = 0;
};

// An `IO` element: cash in and out totals.
struct z_cash_total {
  float T = 0;
  std::string NM;
  float SMI = 0, SMO = 0, SMT = 0;
};

// An `NC` element: receipt counters.
struct z_receipt_counts {
  float NI = 0, NO = 0;
};

// One Z-report (`Z`).
struct z_report {
  float NO = 0;
  slot_map<z_tax_total> txs_lines;
  slot_map<z_payment_total> z_m_lines;
  slot_map<z_cash_total> io_lines;
  slot_map<z_receipt_counts> nc_lines;
  int txs_count = 0, z_m_count = 0, io_count = 0, nc_count = 0;
  bool has_txs = false, has_z_m = false, has_io = false, has_nc = false;
};

// One document: a receipt or a Z-report.
struct document {
  bool is_receipt = true;  // false once `NO` of a `Z` is read
  std::string FN, TN, ZN;
  float DI = 0;  // the sort key of the documents
  float DT = 0, V = 0;
  ts TS;
  slot_map<receipt> receipts;
  slot_map<z_report> z_reports;
  int receipt_slot = 0, z_report_slot = 0;

  // The receipt and the Z-report in use (creating access).
  receipt& current_receipt() { return receipts[receipt_slot]; }
  z_report& current_z_report() { return z_reports[z_report_slot]; }
};

// The document store.
class document_store {
 public:
  float V = 0;
  slot_map<document> documents;  // the documents, by slot 0, 1, 2 ...
  slot_map<mac> macs;                // the record closing slot k is at key k + 1
  int doc_index = 0;    // slot being filled; after a walk, the number of documents held
  int receipt_no_min = 0, receipt_no_max = 0;  // receipt numbers seen; 0 = none yet
  int z_no_min = 0, z_no_max = 0;          // Z-report numbers seen; 0 = none yet
  int loaded = 0;

  // Empties the documents and the `MAC` records; the number ranges, `V` and
  // `loaded` keep their values.
  void clear();
  void note_receipt_number(int n);
  void note_z_number(int n);

  // The document being filled and the `MAC` record of the current slot
  // (creating access).
  document& current_document();
  mac& current_mac() { return macs[doc_index]; }
};

}  // namespace ejscope

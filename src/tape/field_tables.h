#pragma once
// Which model field each attribute code of an element kind fills, for the
// plain number and text fields. The fields with a rule of their own (`CN`,
// `ON` of a receipt, `NS` of an end) have an empty entry and are filed by
// the walk itself.
#include <array>
#include <cstddef>
#include <string>

#include "tape/documents.h"

namespace ejscope::fields {

template <class T>
struct field {
  float T::*number = nullptr;
  std::string T::*text = nullptr;
};

template <class T>
constexpr field<T> num(float T::*member) {
  return {member, nullptr};
}
template <class T>
constexpr field<T> txt(std::string T::*member) {
  return {nullptr, member};
}

template <class T, std::size_t K>
using table = std::array<field<T>, K>;

inline constexpr table<document, 6> dat_fields{txt(&document::FN), txt(&document::TN), txt(&document::ZN),
                                          num(&document::DI),  num(&document::DT), num(&document::V)};
inline constexpr table<mac, 2> mac_fields{num(&mac::DI), num(&mac::NT)};
inline constexpr table<receipt, 3> check_fields{num(&receipt::T), {}, {}};
inline constexpr table<z_report, 1> zvit_fields{num(&z_report::NO)};
inline constexpr table<sale, 8> sale_fields{num(&sale::N),  txt(&sale::C), txt(&sale::CD),
                                            txt(&sale::NM), num(&sale::SM), num(&sale::Q),
                                            num(&sale::PRC), txt(&sale::TX)};
inline constexpr table<discount_line, 8> up_down_fields{
    num(&discount_line::TR), num(&discount_line::TY), num(&discount_line::ST), num(&discount_line::NI),
    txt(&discount_line::TX), num(&discount_line::PR), num(&discount_line::SM), num(&discount_line::N)};
inline constexpr table<payment_line, 6> pay_fields{num(&payment_line::N),  num(&payment_line::T),
                                               txt(&payment_line::NM), num(&payment_line::SM),
                                               num(&payment_line::RM), txt(&payment_line::RRN)};
inline constexpr table<cash_line, 4> in_out_fields{num(&cash_line::N), num(&cash_line::T),
                                                     txt(&cash_line::NM), num(&cash_line::SM)};
inline constexpr table<comment_line, 2> comment_fields{num(&comment_line::N), txt(&comment_line::text)};
inline constexpr table<service_info_line, 4> serv_info_fields{
    num(&service_info_line::N), txt(&service_info_line::text), txt(&service_info_line::HP),
    txt(&service_info_line::HT)};
inline constexpr table<cancel_line, 2> cancel_fields{num(&cancel_line::N), num(&cancel_line::NI)};
inline constexpr table<receipt_end, 16> end_fields{
    num(&receipt_end::N),    num(&receipt_end::NO),   num(&receipt_end::SM),   num(&receipt_end::SE),
    txt(&receipt_end::TX),   num(&receipt_end::TXPR), num(&receipt_end::TXSM), num(&receipt_end::DTPR),
    num(&receipt_end::DTSM), num(&receipt_end::TXTY), num(&receipt_end::TXAL), num(&receipt_end::CS),
    num(&receipt_end::VD),   txt(&receipt_end::TS),   txt(&receipt_end::FN),   {}};
inline constexpr table<tx, 7> tx_fields{txt(&tx::TX),   num(&tx::TXPR), num(&tx::TXSM), num(&tx::DTPR),
                                        num(&tx::DTSM), num(&tx::TXTY), num(&tx::TXAL)};
inline constexpr table<z_tax_total, 12> txs_fields{
    txt(&z_tax_total::TX),   txt(&z_tax_total::TS),   num(&z_tax_total::TXPR), num(&z_tax_total::TXI),
    num(&z_tax_total::TXO),  num(&z_tax_total::DTPR), num(&z_tax_total::DTI),  num(&z_tax_total::DTO),
    num(&z_tax_total::TXTY), num(&z_tax_total::TXAL), num(&z_tax_total::SMI),  num(&z_tax_total::SMO)};
inline constexpr table<z_payment_total, 4> z_m_fields{num(&z_payment_total::T), txt(&z_payment_total::NM), num(&z_payment_total::SMI),
                                              num(&z_payment_total::SMO)};
inline constexpr table<z_cash_total, 5> io_fields{num(&z_cash_total::T), txt(&z_cash_total::NM),
                                                num(&z_cash_total::SMI), num(&z_cash_total::SMO),
                                                num(&z_cash_total::SMT)};
inline constexpr table<z_receipt_counts, 2> nc_fields{num(&z_receipt_counts::NI), num(&z_receipt_counts::NO)};

}  // namespace ejscope::fields

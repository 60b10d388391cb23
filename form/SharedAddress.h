#pragma once
// A character shared by its address: the sixteen fields a player types (the five pure and
// the five boosted statistics, the six spell powers) written into the fragment of the
// page's address and read back from it. The fragment is
//
//     v1=P1,P2,P3,P4,P5,B1,B2,B3,B4,B5,S1,S2,S3,S4,S5,S6
//
// "v1=" (the format's version) and the sixteen values in SharedFields() order, each as
// IntToFieldText writes it: decimal, "-" for a negative value, no "+", no leading zero.
// Reading is strict: anything else, a longer text than SharedAddressMaxLength included,
// is refused whole before any field is touched.

#include "Controls.h"
#include "FormModel.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t SharedFieldCount = 16;
// A fragment longer than this is refused unread; the longest one written is 194 characters.
inline constexpr size_t SharedAddressMaxLength = 1024;

using TSharedTexts = std::array<std::string, SharedFieldCount>;

// The rows of the shared fields, in the order they are typed when an address is opened:
// the pure statistics first, as each pure edit copies itself into its boosted twin, then
// the boosted ones, then the spell powers, each group in window order.
const std::array<const TControlRow*, SharedFieldCount>& SharedFields();

// The fragment (without "#") for the model's fields: empty while a shared field holds no
// integer, and for the fields as they start after the first activation (every value 0),
// which an address without fragment gives as well.
std::string SharedAddress(const TFormModel& model);

// The sixteen texts of `fragment` (without "#") in SharedFields() order, or nothing when
// it is not a fragment SharedAddress could have written.
std::optional<TSharedTexts> ReadSharedAddress(std::string_view fragment);

// Opens the character of `fragment`: each text typed into its field as the user's edit
// (TFormModel::UserChanged, in SharedFields() order), then "Calculer". A fragment that
// ReadSharedAddress refuses changes nothing and gives false.
bool OpenSharedAddress(TFormModel& model, std::string_view fragment);

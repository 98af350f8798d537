// Sets of the members of a small enumeration, the look-up of identifiers, and the look-up of a
// module's bitmap resources.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

// Sets of the members of a small enumeration, held in one byte: bit n for the member of ordinal n.
template <typename E>
requires std::is_enum_v<E>
class TSet {
 public:
  constexpr TSet() noexcept = default;
  constexpr TSet(std::initializer_list<E> members) noexcept {
    for (E member : members) Include(member);
  }
  // The set whose byte is `bits`; bits of no member are kept as they are.
  static constexpr TSet FromByte(std::uint8_t bits) noexcept {
    TSet set;
    set.bits_ = bits;
    return set;
  }

  constexpr bool Contains(E member) const noexcept { return (bits_ & Bit(member)) != 0; }
  constexpr void Include(E member) noexcept {
    bits_ = static_cast<std::uint8_t>(bits_ | Bit(member));
  }
  constexpr void Exclude(E member) noexcept {
    bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(member));
  }
  constexpr bool Empty() const noexcept { return bits_ == 0; }
  constexpr std::uint8_t Byte() const noexcept { return bits_; }

  constexpr bool operator==(const TSet&) const noexcept = default;

 private:
  static constexpr std::uint8_t Bit(E member) noexcept {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(member));
  }

  std::uint8_t bits_ = 0;
};

// Looks an identifier up in a table of (name, value) pairs: the identifiers of enumerations,
// colours and constants as stored forms name them.
template <typename T, typename Table>
bool FindIdent(const Table& table, std::string_view ident, T& value) {
  for (const auto& [name, entry] : table) {
    if (ident == name) {
      value = entry;
      return true;
    }
  }
  return false;
}

// The bitmap resources built into a module, looked up by name (without regard to letter case):
// the packed bitmap of that name (its info header, colour table and pixels), empty when the
// module holds none. The run-time layer knows no module: whoever loads a picture by its resource
// name passes the look-up of the module that holds the picture (the operating-system layer gives
// that of the module holding the code).
using TBitmapResources = std::string_view (*)(std::string_view name);

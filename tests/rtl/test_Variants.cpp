/*
 * Checks how variants report their kind, convert to text and numbers, and hold arrays. Conversions
 * that involve decimals or dates depend on the global format settings, so those tests set
 * Brazilian ones first. Failed conversions are checked by exception class and, in part, by exact
 * message.
 */
#include <gtest/gtest.h>

#include "rtl/Variants.h"
#include "tests/support/FormatSettingsScope.h"

TEST(Variant, KindsAndTheirTexts) {
  // Needs a name: an unnamed object would give the old settings back at once.
  TFormatSettingsScope brazilian;
  EXPECT_EQ(Variant().VarType(), varEmpty);
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant(-42).AsString(), "-42");
  EXPECT_EQ(Variant(2.5).AsString(), "2,5");
  EXPECT_EQ(Variant("abc").AsString(), "abc");
  EXPECT_EQ(VarFromDateTime(EncodeDate(2004, 3, 15) + 0.5).AsString(), "15/03/2004 12:00:00");
  EXPECT_EQ(VarFromDateTime(0).VarType(), varDate);
  EXPECT_TRUE(Null().IsNull());
  try {
    (void)Null().AsString();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (String)");
  }
  EXPECT_THROW((void)VarArrayOf({1}).AsString(), EVariantTypeCastError);
}

TEST(Variant, IntegerConversions) {
  TFormatSettingsScope brazilian;
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant(300).AsInteger(), 300);
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant("$10").AsInteger(), 16);
  EXPECT_EQ(Variant("1,6").AsInteger(), 2);
  EXPECT_THROW((void)Variant("x").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW((void)Null().AsInteger(), EVariantTypeCastError);
  try {
    (void)Variant(3e9).AsInteger();
    FAIL();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), "Variant overflow");
  }
  EXPECT_EQ(Variant("1,5").AsDouble(), 1.5);
  EXPECT_EQ(Variant(7).AsDouble(), 7);
}

TEST(Variant, ArraysKeepTheirBounds) {
  Variant array = VarArrayOf({1, 2, 300});
  EXPECT_TRUE(array.IsArray());
  EXPECT_EQ(array.LowBound(), 0);
  EXPECT_EQ(array.HighBound(), 2);
  EXPECT_EQ(array.Element(2).AsInteger(), 300);

  // Both bounds are inclusive, so 5 to 7 makes three elements, empty at first.
  Variant shifted = VarArrayCreate(5, 7);
  EXPECT_EQ(shifted.HighBound(), 7);
  EXPECT_TRUE(shifted.Element(5).IsEmpty());
  shifted.SetElement(6, "x");
  EXPECT_EQ(shifted.Element(6).AsString(), "x");
  // A high bound one below the low bound makes an array without elements.
  EXPECT_EQ(VarArrayCreate(0, -1).HighBound(), -1);

  Variant copy = shifted;  // a copy owns its own elements
  copy.SetElement(6, 1);
  EXPECT_EQ(shifted.Element(6).AsString(), "x");

  try {
    (void)shifted.Element(4);
    FAIL();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), "Variant or safe array index out of bounds");
  }
  try {
    (void)Variant(1).HighBound();
    FAIL();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), "Variant is not an array");
  }
}

// The words of the classification system's type texts. An attribute type's
// DataType code and free sub-type travel as one type text such as
// "varchar[40]": DataTypeFromText and DataSubTypeFromText read one apart,
// DataTypeText writes one. Type names are recognised by where they first
// occur in the run-together vocabulary "INTDOUBLEVARCHARSTRINGBLOBREALTEXT
// DBASEWORDSINGLE", so a fragment such as "D" or "VAR" names a type too.
// Nothing here fails; a null text counts as "".
#pragma once

#include <cstdint>
#include <string>

// The DataType code of a type text (1 int .. 6 blob); -1 when the text before
// its first '[' (leading '[' skipped), trimmed and upper-cased, names no type.
int32_t DataTypeFromText(const char* typeText);
// The text between the first '[' and the first ']' after it, untrimmed; ""
// when either is missing or they stand the wrong way round.
std::string DataSubTypeFromText(const char* typeText);
// "int", "double", "char", "varchar", "blob", or "string" for every other
// code, followed by "[sub]" when the trimmed sub-type is not empty.
std::string DataTypeText(int32_t code, const char* subType);
// The DataType under which a default value is kept: 1 for the empty text, 5
// for any other, so a default stays as written ("007" stays "007").
int32_t LiteralType(const char* text);

// The geometry kind of a LOCAL value: 1 when it begins with "PNT", 2 "LIN",
// 3 "RGN", 4 "TXT", in any case of letters; 0 when it begins with none.
int32_t LocalFromText(const char* text);
// The word for a Localization code: "PNT", "LIN", "RGN" or "TXT" for 1..4 and
// for 11..14 (the same kinds with heights); "PNT" for every other code.
const char* LocalText(int32_t code);

// TFormatPair<Binary, Text>: the format object of a dataset facade. It owns
// exactly one of a binary and a text format object, chosen when it is built,
// and hands each call to the one it holds, so a facade's forwarding costs one
// test. Building it throws what the format object's constructor throws.
#pragma once

#include <string>

#include "core/ObjectModel.h"

namespace velm {

template <class Binary, class Text>
class TFormatPair {
 public:
  TFormatPair(const std::string& fileName, bool binary) {
    if (binary)
      FBinary = new Binary(fileName.c_str());
    else
      FText = new Text(fileName.c_str());
  }
  TFormatPair(const TFormatPair&) = delete;
  TFormatPair& operator=(const TFormatPair&) = delete;
  virtual ~TFormatPair() = default;

  // Calls call with the object held; both formats answer the same type.
  template <class Call>
  decltype(auto) operator()(Call&& call) {
    if (FBinary) return call(*FBinary);
    return call(*FText);
  }
  // The object of one format, or null when the other one is held.
  Binary* GetBinary() const { return FBinary.Get(); }
  Text* GetText() const { return FText.Get(); }

 private:
  TPtr<Binary> FBinary;
  TPtr<Text> FText;
};

}  // namespace velm

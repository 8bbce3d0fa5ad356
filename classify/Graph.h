// TGraph: a graphic representation of the classification dictionary: id,
// annotation, symbol file, standard symbol, priority and a scale range. Nothing
// is interpreted or checked (the minimum scale may exceed the maximum); texts
// are stored as passed, a null text counting as "". SetId does not re-file.
#pragma once

#include <cstdint>
#include <string>

class TGraph {
 public:
  TGraph(const char* id, const char* anno);
  virtual ~TGraph() = default;

  std::string GetId() const { return FId; }
  void SetId(const char* id);
  std::string GetAnno() const { return FAnno; }
  void SetAnno(const char* anno);
  std::string GetFileSymbol() const { return FFileSymbol; }
  void SetFileSymbol(const char* text);
  std::string GetStdSymbol() const { return FStdSymbol; }
  void SetStdSymbol(const char* text);
  int32_t GetPriority() const { return FPriority; }
  void SetPriority(int32_t priority) { FPriority = priority; }
  double GetMinScale() const { return FMinScale; }
  void SetMinScale(double scale) { FMinScale = scale; }
  double GetMaxScale() const { return FMaxScale; }
  void SetMaxScale(double scale) { FMaxScale = scale; }

 private:
  std::string FId;
  std::string FAnno;
  std::string FFileSymbol;
  std::string FStdSymbol;
  double FMinScale = 0.0;
  double FMaxScale = 0.0;
  int32_t FPriority = 0;
};

/*
 * Constructor and text setters of TGraph: each copies its text through TextOrEmpty, so a null
 * pointer is stored as the empty string.
 */
#include "classify/Graph.h"

#include "classify/Value.h"

TGraph::TGraph(const char* id, const char* anno) : FId(TextOrEmpty(id)), FAnno(TextOrEmpty(anno)) {}

void TGraph::SetId(const char* id) { FId = TextOrEmpty(id); }
void TGraph::SetAnno(const char* anno) { FAnno = TextOrEmpty(anno); }
void TGraph::SetFileSymbol(const char* text) { FFileSymbol = TextOrEmpty(text); }
void TGraph::SetStdSymbol(const char* text) { FStdSymbol = TextOrEmpty(text); }

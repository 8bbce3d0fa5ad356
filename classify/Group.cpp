/*
 * TGroup's constructor and setters copy each text, a null one becoming the empty string.
 */
#include "classify/Group.h"

#include "classify/Value.h"

TGroup::TGroup(const char* id, const char* anno) : FId(TextOrEmpty(id)), FAnno(TextOrEmpty(anno)) {}

void TGroup::SetId(const char* id) { FId = TextOrEmpty(id); }
void TGroup::SetAnno(const char* anno) { FAnno = TextOrEmpty(anno); }

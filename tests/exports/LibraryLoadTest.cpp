// The library loaded at run time, the way a client binds it by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <velmapi.h>

namespace {

TEST(LibraryLoad, LoadsAndUnloadsRepeatedlyAndAnswersInBetween) {
  for (int round = 0; round < 3; ++round) {
    // RTLD_NOW resolves every symbol during dlopen, and RTLD_LOCAL keeps the library's symbols out
    // of the global scope, so each round binds only through dlsym.
    void* library = dlopen(VELMAPI_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Underscored and plain names are mixed, so both spellings must resolve in the same load.
    auto create = reinterpret_cast<HSTRINGINDEX (*)()>(dlsym(library, "_CreateSI"));
    auto insert = reinterpret_cast<bool (*)(HSTRINGINDEX, const char*, int)>(dlsym(library, "InsertSI"));
    auto count = reinterpret_cast<int (*)(HSTRINGINDEX)>(dlsym(library, "_CountSI"));
    auto clear = reinterpret_cast<void (*)(HSTRINGINDEX)>(dlsym(library, "ClearSI"));
    auto release = reinterpret_cast<void (*)(HSTRINGINDEX)>(dlsym(library, "_FreeSI"));
    ASSERT_TRUE(create && insert && count && clear && release);

    HSTRINGINDEX index = create();
    EXPECT_TRUE(insert(index, "10 10", 1));
    EXPECT_FALSE(insert(index, "10 10", 1));
    EXPECT_EQ(count(index), 1);
    clear(index);
    EXPECT_EQ(count(index), 0);
    release(index);
    // dlclose must answer 0 each round so that the next round's dlopen loads the library afresh.
    EXPECT_EQ(dlclose(library), 0);
  }
}

TEST(LibraryLoad, UnderscoreNameIsTheSameEntry) {
  void* library = dlopen(VELMAPI_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // Both spellings must give the same address, not two copies of an entry.
  EXPECT_EQ(dlsym(library, "CreateSI"), dlsym(library, "_CreateSI"));
  EXPECT_EQ(dlsym(library, "FindII64"), dlsym(library, "_FindII64"));
  dlclose(library);
}

}  // namespace

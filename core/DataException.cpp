/*
 * Builds the reader's format error by moving the given text into its message.
 */
#include "core/DataException.h"

#include <utility>

DataException::DataException(std::string text) : message(std::move(text)) {}

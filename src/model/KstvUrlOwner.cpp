/*
 * Defines the owner interface's virtual destructor out of line, in one place.
 */
#include "model/KstvUrlOwner.h"

KstvUrlOwner::~KstvUrlOwner() = default;

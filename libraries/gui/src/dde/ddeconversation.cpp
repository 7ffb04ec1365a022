/*
 * Gives the virtual destructor one definition, outside the header.
 */
#include "dde/ddeconversation.h"

DDEConversation::~DDEConversation() = default;

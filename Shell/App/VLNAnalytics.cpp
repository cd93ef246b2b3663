/*
 * Keeps the one facade object, built on the first call and shared by its callers.
 */
#include "Shell/App/VLNAnalytics.hpp"

VLNAnalytics& VLNAnalytics::sharedInstance() {
    static VLNAnalytics facade;
    return facade;
}

/*
 * Keeps one program-wide pointer to the services, null until set; it is not owned or deleted here.
 */
#include "app_services.h"

namespace fw::platform {
namespace {

IAppServices*& Services()
{
    static IAppServices* services = nullptr;
    return services;
}

} // namespace

IAppServices* AppServices()
{
    return Services();
}

void SetAppServices(IAppServices* services)
{
    Services() = services;
}

} // namespace fw::platform

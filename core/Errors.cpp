/*
 * Rethrows the exception being handled to sort it by type, most derived first.
 */
#include "Errors.h"

std::string CurrentExceptionMessage() noexcept
{
    try {
        throw;
    } catch (const Exception& error) {
        return error.GetMessage();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return {};
    }
}

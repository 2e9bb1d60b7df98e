/*
 * Adds the outer and inner margins of each axis into the full frame size.
 */
#include "appsizes.h"

void AppSizes::computeFull()
{
    fullWidth = outerLeft + left + right + outerRight;
    fullHeight = outerTop + top + bottom + outerBottom;
}

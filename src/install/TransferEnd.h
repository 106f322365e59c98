#pragma once

namespace dorva
{
/** How a transfer ended. */
enum class TransferEnd
{
    /** An answer of status 200 arrived whole, with no more bytes than expected. */
    complete,
    /** No answer, another status (a redirect too: none is followed), an error or a body
        shorter than announced. */
    interrupted,
    /** The file could not be made or written (a full disk, a folder that takes nothing). */
    unwritable,
    /** More bytes came, or were announced, than expected: the transfer stopped there. */
    oversize
};
} // namespace dorva

#include "core/editing/instruction_assembly.h"

namespace ryx {

uint32_t assemblyAddress(const TImageInfo& image, uint32_t offset, bool virtualOffsets) {
  if (!image.isPE || !virtualOffsets) return offset;
  const uint32_t address = image.memoryAddressOf(offset);
  return address ? address : offset;
}

TAssemblyCheck checkAssembled(uint32_t offset, uint32_t length, uint32_t fileSize) {
  // A length past the buffer means the library broke its side of the call:
  // the bytes cannot be trusted, so none are written.
  if (length > kAssembledCapacity)
    return {AssemblyOutcome::Overflow,
            {"OPCODE.DLL 返回的长度超出了 64 字节的缓冲区!", "TAsmEditDlg::CanClose() : opcode error",
             MsgIcon::Exclamation}};
  if (uint64_t(offset) + length > fileSize)
    return {AssemblyOutcome::TooLong, {"命令是太长!", "结束的文件已经是到达", MsgIcon::Exclamation}};
  if (length == 0)
    return {AssemblyOutcome::Unknown, {"请输入另外的一项或单击取消!", "未知的命令", MsgIcon::Information}};
  return {};
}

TMessage assemblerMissingMessage() {
  return {"请要确定那 OPCODE.DLL 是在该RYX-Dasm 目录中!\n"
          "如果你没有那文件, 你可下载它于\n"
          "README.md \"opcode.dll\" (与 ryxdasm.exe 一起构建)",
          "无法载入 OPCODE.DLL!!", MsgIcon::Exclamation};
}

}  // namespace ryx

// Document files: writer and reader of the stored form of a whole document.
#include "veriri/documentfile.h"

redov::Result<void> SaveDocument(const BaseDocument& doc, const String& path)
{
  (void)doc;
  (void)path;
  return redov::FunctionNotImplementedError("SaveDocument");
}

redov::Result<BaseDocument*> LoadDocument(const String& path)
{
  (void)path;
  return redov::FunctionNotImplementedError("LoadDocument");
}

redov::Result<void> WriteDocument(const BaseDocument& doc, FileStream& stream)
{
  (void)doc;
  (void)stream;
  return redov::FunctionNotImplementedError("WriteDocument");
}

redov::Result<BaseDocument*> ReadDocument(FileStream& stream)
{
  (void)stream;
  return redov::FunctionNotImplementedError("ReadDocument");
}

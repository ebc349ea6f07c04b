# The headers of services that the other folders of src/ui may include; the rest are its own.
set(ui_interface
  SectionEditorDialog.h
  ServiceListModel.h
  ServicesPage.h
)
